#pragma once

#include <string>

namespace quillora::testing {

// A fresh folder under the system temp folder, removed with everything in it at scope exit.
class TempFolder {
public:
    TempFolder();
    // The same, below `base` instead of the system temp folder.
    explicit TempFolder(std::string const& base);
    ~TempFolder();
    TempFolder(TempFolder const&) = delete;
    TempFolder& operator=(TempFolder const&) = delete;

    std::string const& path() const { return m_path; }
    std::string child(std::string const& relative) const { return m_path + "/" + relative; }

    // Writes `bytes` at `relative`, making the folders above it.
    std::string write(std::string const& relative, std::string const& bytes) const;
    std::string make_folder(std::string const& relative) const;

private:
    std::string m_path;
};

std::string read_bytes(std::string const& path);
bool exists(std::string const& path);

// Sets an environment variable for the scope and restores the old value after.
class ScopedEnv {
public:
    ScopedEnv(char const* name, std::string const& value);
    ~ScopedEnv();

private:
    std::string m_name;
    std::string m_old;
    bool m_had_old;
};

}
