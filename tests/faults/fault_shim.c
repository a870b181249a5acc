// LD_PRELOAD shim that makes one chosen system call fail, to prove the host never reports
// success or damages a file when the disk misbehaves.
//
//   QUILLORA_FAULT=OP:KIND:N    fail the Nth matching call of OP (1-based); later calls pass
//   QUILLORA_FAULT_ROOT=/dir    only calls on paths below this folder count
//   QUILLORA_FAULT_LOG=/file    optional: one line is appended here when the fault strikes
//   QUILLORA_FAULT_CHUNK=bytes  optional: every write below the root moves at most this many
//                               bytes (a legal short write), so a large file takes many calls
//
// OP:   write (also writev, pwrite, copy_file_range, sendfile), fsync (files), dirfsync
//       (folders), rename (rename, renameat, renameat2), close (files opened for writing)
// KIND: ENOSPC, EIO, EXDEV, EACCES, EDQUOT, EPERM, EROFS, or "short" (write: half the bytes)
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

static char fault_op[32];
static int fault_errno;
static int fault_short;
static long fault_nth;
static size_t write_chunk;
static char fault_root[PATH_MAX];
static char fault_log[PATH_MAX];
static atomic_long seen;

// Resolves the next definition once; the loader's lock makes concurrent first calls safe.
#define NEXT(name)                                                     \
    ({                                                                 \
        static __typeof__(&name) next_##name;                          \
        if (!next_##name)                                              \
            next_##name = (__typeof__(&name))dlsym(RTLD_NEXT, #name); \
        next_##name;                                                   \
    })

// Ends the intercepted call as the fault asks: -1 with its errno.
#define FAIL_CALL()          \
    do {                     \
        errno = fault_errno; \
        return -1;           \
    } while (0)

static int errno_from_name(char const* name)
{
    static struct {
        char const* name;
        int value;
    } const names[] = {
        { "ENOSPC", ENOSPC }, { "EIO", EIO }, { "EXDEV", EXDEV }, { "EACCES", EACCES },
        { "EDQUOT", EDQUOT }, { "EPERM", EPERM }, { "EROFS", EROFS },
    };
    for (size_t i = 0; i < sizeof names / sizeof names[0]; ++i) {
        if (strcmp(names[i].name, name) == 0)
            return names[i].value;
    }
    return 0;
}

// A misspelt fault must not pass as a run in which nothing failed.
static void refuse(char const* what, char const* value)
{
    fprintf(stderr, "fault_shim: bad %s '%s'\n", what, value);
    _exit(97);
}

__attribute__((constructor)) static void configure(void)
{
    char const* spec = getenv("QUILLORA_FAULT");
    char const* root = getenv("QUILLORA_FAULT_ROOT");
    char const* log = getenv("QUILLORA_FAULT_LOG");
    char const* chunk = getenv("QUILLORA_FAULT_CHUNK");
    if (!root || root[0] != '/')
        return;
    snprintf(fault_root, sizeof fault_root, "%s", root);
    if (log)
        snprintf(fault_log, sizeof fault_log, "%s", log);
    if (chunk && (write_chunk = strtoul(chunk, NULL, 10)) == 0)
        refuse("QUILLORA_FAULT_CHUNK", chunk);
    if (!spec)
        return;
    char kind[32] = { 0 };
    if (sscanf(spec, "%31[^:]:%31[^:]:%ld", fault_op, kind, &fault_nth) != 3 || fault_nth < 1)
        refuse("QUILLORA_FAULT", spec);
    static char const* const ops[] = { "write", "fsync", "dirfsync", "rename", "close" };
    int known_op = 0;
    for (size_t i = 0; i < sizeof ops / sizeof ops[0]; ++i)
        known_op |= strcmp(ops[i], fault_op) == 0;
    fault_short = strcmp(kind, "short") == 0;
    fault_errno = errno_from_name(kind);
    if (!known_op || (!fault_short && !fault_errno) || (fault_short && strcmp(fault_op, "write") != 0))
        refuse("QUILLORA_FAULT", spec);
}

static int below_root(char const* path)
{
    size_t length = strlen(fault_root);
    return length > 0 && strncmp(path, fault_root, length) == 0 && (path[length] == '/' || path[length] == 0);
}

static int fd_below_root(int fd)
{
    if (fd < 0 || !fault_root[0])
        return 0;
    char link[64], target[PATH_MAX];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t length = readlink(link, target, sizeof target - 1);
    if (length < 0)
        return 0;
    target[length] = 0;
    return below_root(target);
}

// A path as the kernel would resolve it for *at calls: absolute, or relative to a folder fd.
static int at_path_below_root(int dir, char const* path)
{
    if (path[0] == '/')
        return below_root(path);
    if (dir != AT_FDCWD)
        return fd_below_root(dir);
    char cwd[PATH_MAX];
    return getcwd(cwd, sizeof cwd) && below_root(cwd);
}

static int fd_is_folder(int fd)
{
    struct stat info;
    return fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
}

static void note_strike(void)
{
    if (!fault_log[0])
        return;
    int fd = open(fault_log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    char line[128];
    int length = snprintf(line, sizeof line, "%s:%s:%ld\n", fault_op, fault_short ? "short" : "errno", fault_nth);
    NEXT(write)(fd, line, (size_t)length);
    NEXT(close)(fd);
}

// True when this call is the one to fail.
static int strikes(char const* op, int matches)
{
    if (!matches || !fault_op[0] || strcmp(op, fault_op) != 0)
        return 0;
    if (atomic_fetch_add(&seen, 1) + 1 != fault_nth)
        return 0;
    note_strike();
    return 1;
}

// How many bytes a write below the root may move: the whole request, a chunk of it, or half
// of it when this is the short write asked for.
static size_t allowed_bytes(int below, size_t count, int* fail)
{
    *fail = 0;
    if (!below)
        return count;
    if (write_chunk && count > write_chunk)
        count = write_chunk;
    if (strikes("write", 1)) {
        if (!fault_short)
            *fail = 1;
        else if (count > 1)
            count /= 2;
    }
    return count;
}

ssize_t write(int fd, void const* buffer, size_t count)
{
    int fail;
    size_t allowed = allowed_bytes(fd > 2 && fd_below_root(fd), count, &fail);
    if (fail)
        FAIL_CALL();
    return NEXT(write)(fd, buffer, allowed);
}

ssize_t writev(int fd, struct iovec const* vector, int count)
{
    size_t total = 0;
    for (int i = 0; i < count; ++i)
        total += vector[i].iov_len;
    int fail;
    size_t allowed = allowed_bytes(fd > 2 && fd_below_root(fd), total, &fail);
    if (fail)
        FAIL_CALL();
    if (allowed == total)
        return NEXT(writev)(fd, vector, count);
    // Only the first `allowed` bytes, as a kernel short write would take them.
    struct iovec trimmed[IOV_MAX];
    int used = 0;
    for (int i = 0; i < count && used < IOV_MAX && allowed > 0; ++i) {
        size_t take = vector[i].iov_len < allowed ? vector[i].iov_len : allowed;
        trimmed[used].iov_base = vector[i].iov_base;
        trimmed[used++].iov_len = take;
        allowed -= take;
    }
    return NEXT(writev)(fd, trimmed, used);
}

ssize_t pwrite(int fd, void const* buffer, size_t count, off_t offset)
{
    int fail;
    size_t allowed = allowed_bytes(fd_below_root(fd), count, &fail);
    if (fail)
        FAIL_CALL();
    return NEXT(pwrite)(fd, buffer, allowed, offset);
}

ssize_t pwrite64(int fd, void const* buffer, size_t count, off64_t offset)
{
    return pwrite(fd, buffer, count, (off_t)offset);
}

ssize_t copy_file_range(int in, off64_t* in_offset, int out, off64_t* out_offset, size_t count, unsigned flags)
{
    int fail;
    size_t allowed = allowed_bytes(fd_below_root(out), count, &fail);
    if (fail)
        FAIL_CALL();
    return NEXT(copy_file_range)(in, in_offset, out, out_offset, allowed, flags);
}

ssize_t sendfile(int out, int in, off_t* offset, size_t count)
{
    int fail;
    size_t allowed = allowed_bytes(fd_below_root(out), count, &fail);
    if (fail)
        FAIL_CALL();
    return NEXT(sendfile)(out, in, offset, allowed);
}

ssize_t sendfile64(int out, int in, off64_t* offset, size_t count)
{
    return sendfile(out, in, (off_t*)offset, count);
}

// A sync below the root counts as "dirfsync" for a folder and as "fsync" for a file.
static int sync_strikes(int fd)
{
    int const below = fd_below_root(fd);
    return strikes(below && fd_is_folder(fd) ? "dirfsync" : "fsync", below);
}

int fsync(int fd)
{
    if (sync_strikes(fd))
        FAIL_CALL();
    return NEXT(fsync)(fd);
}

int fdatasync(int fd)
{
    if (sync_strikes(fd))
        FAIL_CALL();
    return NEXT(fdatasync)(fd);
}

int close(int fd)
{
    // Only files open for writing: a failed close there can mean lost data (NFS, quotas).
    int const flags = fd > 2 ? fcntl(fd, F_GETFL) : -1;
    int const writable = flags >= 0 && (flags & O_ACCMODE) != O_RDONLY;
    if (strikes("close", writable && fd_below_root(fd))) {
        NEXT(close)(fd);
        FAIL_CALL();
    }
    return NEXT(close)(fd);
}

int rename(char const* from, char const* to)
{
    if (strikes("rename", at_path_below_root(AT_FDCWD, to)))
        FAIL_CALL();
    return NEXT(rename)(from, to);
}

int renameat(int from_dir, char const* from, int to_dir, char const* to)
{
    if (strikes("rename", at_path_below_root(to_dir, to)))
        FAIL_CALL();
    return NEXT(renameat)(from_dir, from, to_dir, to);
}

int renameat2(int from_dir, char const* from, int to_dir, char const* to, unsigned flags)
{
    if (strikes("rename", at_path_below_root(to_dir, to)))
        FAIL_CALL();
    return NEXT(renameat2)(from_dir, from, to_dir, to, flags);
}
