/*
 * Chooses the save folder, proves it writable, locks it, and reads and replaces the files in it.
 * The steps build on each other: ResolveDataFolder only picks a path, PrepareDataFolder creates
 * it, and LockDataFolder needs it to exist. Failures come back as a return value with a reason in
 * words. ReplaceFile ends a successful write by calling the hook that SetCommittedWriteHook
 * stored.
 */
#include "engine/platform/DataFolder.h"

#include "engine/platform/Clock.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <system_error>

namespace engine {
namespace {

// An unset variable and an empty one look the same to callers, so both fall through to the next
// rule.
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::string HomeFolder() {
    std::string home = Env("HOME");
    if (!home.empty())
        return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return {};
}

std::string Errno() {
    return std::strerror(errno);
}

/// Writes all of `bytes` to `fd`, retrying short writes.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // One write may take only part of the bytes, so the view shrinks by what was taken until
        // it is empty. A signal before any byte was taken just repeats the call.
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

}  // namespace

std::optional<std::filesystem::path> ResolveDataFolder(const std::string& commandLineDir,
                                                       std::string* error) {
    if (!commandLineDir.empty())
        return std::filesystem::path(commandLineDir);
    // This value is used as it stands, while the two rules below append their own subfolder.
    if (std::string d = Env("RINGBRAWL_DATA"); !d.empty())
        return std::filesystem::path(d);
    // The base directory convention ignores relative values.
    if (std::string x = Env("XDG_DATA_HOME"); !x.empty() && x.front() == '/')
        return std::filesystem::path(x) / "ringbrawl";
    if (std::string home = HomeFolder(); !home.empty())
        return std::filesystem::path(home) / ".local" / "share" / "ringbrawl";
    if (error)
        *error = "no data folder: HOME is not set (use --data-dir or RINGBRAWL_DATA)";
    return std::nullopt;
}

bool PrepareDataFolder(const std::filesystem::path& folder, std::string* error) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        if (error)
            *error = ec.message();
        return false;
    }
    if (!std::filesystem::is_directory(folder, ec)) {
        if (error)
            *error = "not a directory";
        return false;
    }
    // Permission bits do not tell the whole story (read-only mounts, root): try it.
    const std::filesystem::path probe =
        folder / (".write-probe-" + std::to_string(static_cast<long>(getpid())));
    ::unlink(probe.c_str());
    const int fd =
        ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (error)
            *error = Errno();
        return false;
    }
    const bool wrote = WriteAll(fd, "ok");
    // The reason is saved first because close and unlink may overwrite errno.
    const std::string why = wrote ? "" : Errno();
    ::close(fd);
    ::unlink(probe.c_str());
    if (!wrote) {
        if (error)
            *error = why;
        return false;
    }
    return true;
}

bool LockDataFolder(const std::filesystem::path& folder, std::string* error) {
    // Kept open (never closed) for the life of the process: the kernel drops the lock when
    // the process ends, however it ends.
    static std::map<std::filesystem::path, int> held;
    // Two spellings of one folder must give one key. Without it a second call in this process
    // would open the lock file again, and flock would refuse it because of the lock already held
    // here.
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(folder);
    if (held.count(canonical))
        return true;
    const std::filesystem::path file = folder / "ringbrawl.lock";
    if (IsForeignEntry(file) && MoveAside(file, error).empty())
        return false;
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (error)
            *error = "cannot open " + file.string() + ": " + Errno();
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // errno is copied before close can change it; EWOULDBLOCK is the one value that means
        // another holder.
        const int code = errno;
        ::close(fd);
        if (error)
            *error = code == EWOULDBLOCK
                         ? "another game is using it"
                         : "cannot lock " + file.string() + ": " + std::strerror(code);
        return false;
    }
    // Remembering the descriptor keeps it open, and with it the lock.
    held.emplace(canonical, fd);
    return true;
}

std::string UtcStamp() {
    // Goes through the clock module, so a pinned clock also fixes the names MoveAside builds.
    const auto now = static_cast<std::time_t>(clock::NowUtcSeconds());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

bool IsForeignEntry(const std::filesystem::path& file) {
    struct stat st {};
    // lstat looks at the link itself; stat would follow it and report the target's type.
    if (::lstat(file.c_str(), &st) != 0)
        return false;
    return !S_ISREG(st.st_mode);
}

std::filesystem::path MoveAside(const std::filesystem::path& file, std::string* error) {
    std::error_code ec;
    const std::string stamp = UtcStamp();
    std::filesystem::path aside = file;
    aside += ".corrupt-" + stamp;
    // rename would overwrite an existing name, so a free one is searched for: first the plain
    // stamp, then -1, -2 and so on for more copies in the same second. symlink_status makes a
    // dangling link count as taken.
    for (int n = 1;
         std::filesystem::symlink_status(aside, ec).type() != std::filesystem::file_type::not_found;
         ++n) {
        aside = file;
        aside += ".corrupt-" + stamp + "-" + std::to_string(n);
    }
    // rename() moves a link itself, never its target.
    if (::rename(file.c_str(), aside.c_str()) != 0) {
        if (error)
            *error = "cannot move " + file.string() + " aside: " + Errno();
        return {};
    }
    return aside;
}

bool ReadFileCapped(const std::filesystem::path& file, size_t maxBytes, bool followLinks,
                    std::string& out, std::string& error) {
    // O_NONBLOCK: opening a fifo must not wait for a writer; the type check below refuses it.
    const int fd =
        ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW));
    if (fd < 0) {
        // With O_NOFOLLOW, a link as the last part of the path makes open fail with ELOOP.
        error = errno == ELOOP ? "is a link, not a file" : Errno();
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = "is not a regular file";
        return false;
    }
    out.clear();
    char buf[65536];
    while (true) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = Errno();
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        // Counted before appending, so with a limit of 100 a file of 100 bytes passes and one of
        // 101 is refused. A failure in this loop may leave earlier blocks in `out`, so callers
        // must check the result first.
        if (out.size() + static_cast<size_t>(n) > maxBytes) {
            ::close(fd);
            error = "is larger than " + std::to_string(maxBytes) + " bytes";
            return false;
        }
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

bool ReplaceFile(const std::filesystem::path& file, std::string_view bytes, std::string* error) {
    // The temporary sits beside the target because rename works only within one file system.
    std::filesystem::path tmp = file;
    tmp += ".tmp";
    // A leftover temporary, or a link planted there, is removed (the link, not its target);
    // O_EXCL then refuses anything that appears in between.
    ::unlink(tmp.c_str());
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (error)
            *error = "cannot create " + tmp.string() + ": " + Errno();
        return false;
    }
    // The data must reach the disk before the rename; otherwise a crash could leave the new name
    // on incomplete contents.
    bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    std::string why = ok ? "" : Errno();
    // close can report a late write error. An earlier failure keeps its own reason.
    if (::close(fd) != 0 && ok) {
        ok = false;
        why = Errno();
    }
    if (ok && ::rename(tmp.c_str(), file.c_str()) != 0) {
        ok = false;
        why = Errno();
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        if (error)
            *error = "cannot write " + file.string() + ": " + why;
    }
    if (ok)
        CommittedWrite();
    return ok;
}

namespace {
std::function<void()>& CommittedWriteHook() {
    // Never deleted, so a write made while statics are being destroyed still finds the hook.
    static auto* hook = new std::function<void()>();
    return *hook;
}
}  // namespace

void SetCommittedWriteHook(std::function<void()> hook) {
    CommittedWriteHook() = std::move(hook);
}

void CommittedWrite() {
    // Calling an empty std::function would throw, so having no hook simply means nothing to do.
    if (CommittedWriteHook())
        CommittedWriteHook()();
}

}  // namespace engine
