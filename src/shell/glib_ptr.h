/*
 * Lets unique_ptr drop GObject references and free GErrors on scope exit.
 */
#pragma once

#include <glib-object.h>

#include <memory>

namespace quillora {

struct GObjectUnref {
    void operator()(gpointer object) const
    {
        if (object)
            g_object_unref(object);
    }
};

// Owns one reference to a GObject.
template<typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GErrorFree {
    // Needs no null check, since unique_ptr never calls its deleter on null.
    void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

}
