/*
 * Keeps each hive as one file under the installation folder and always reads or replaces it whole.
 * Reads open the file, with the home-folder check for the classes hive, load every byte and parse
 * it into a RegistryTree; a missing file is an empty hive. Edit takes the hive's lock file and
 * reads again under it. It then applies the callback and, only when the text changed or the file
 * is new, writes a temporary file and renames it over the hive.
 */
#include "com/Registry.h"

#include "com/FileLock.h"
#include "com/PlandeckHome.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace
{

std::string SystemError(const std::string& what, const std::string& path)
{
    // Callers build this message before close or unlink, which may overwrite errno.
    return what + " " + path + ": " + std::strerror(errno);
}

const char* HiveName(RegistryHive hive)
{
    return hive == RegistryHive::ClassesRoot ? "HKEY_CLASSES_ROOT.reg" : "HKEY_CURRENT_USER.reg";
}

// The classes hive names the programs that activation starts: it is read only from a folder and a file
// that no other user can have written. The current user's hive (settings, ERP companies) names none.
int OpenHive(RegistryHive hive, const std::string& path)
{
    if (hive != RegistryHive::ClassesRoot)
    {
        // A missing file (ENOENT) is not an error: the negative descriptor reaches the caller,
        // which treats it as an empty hive.
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 && errno != ENOENT)
        {
            throw RegistryError(SystemError("cannot open", path));
        }
        return fd;
    }
    std::string refused;
    const int fd = OpenPlandeckHomeFile(HiveName(hive), "the registry file", &refused);
    // On EACCES the reason in refused gets advice on making the folder and file acceptable; ENOENT
    // still returns -1 below as a missing hive.
    if (fd < 0 && errno == EACCES)
    {
        throw RegistryError(refused + " (check the programs that " + path +
                            " names, then make the folder and the file yours and writable by you alone, "
                            "chmod go-w, or remove the file and register again)");
    }
    if (fd < 0 && errno != ENOENT)
    {
        throw RegistryError(refused);
    }
    return fd;
}

// The hive's bytes; false when it does not exist.
bool ReadHive(RegistryHive hive, const std::string& path, std::string* text)
{
    const int fd = OpenHive(hive, path);
    if (fd < 0)
    {
        return false;
    }
    text->clear();
    char buffer[65536];
    for (;;)
    {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
        {
            continue;
        }
        if (n < 0)
        {
            const std::string message = SystemError("cannot read", path);
            close(fd);
            throw RegistryError(message);
        }
        if (n == 0)
        {
            break;
        }
        text->append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return true;
}

void WriteAtomically(const std::string& path, const std::string& text)
{
    // The temporary sits beside the hive so rename replaces it within one folder. The pid keeps
    // each process's name distinct, and mode 0600 keeps the file private until it becomes the
    // hive.
    const std::string temporary = path + ".tmp." + std::to_string(getpid());
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
    {
        throw RegistryError(SystemError("cannot create", temporary));
    }
    size_t done = 0;
    bool ok = true;
    while (ok && done < text.size())
    {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
        {
            continue;
        }
        // A write of zero bytes counts as a failure, so the loop cannot spin without progress.
        ok = n > 0;
        done += ok ? static_cast<size_t>(n) : 0;
    }
    // The data must be on disk before the rename makes it the hive, or a crash could leave an empty file.
    ok = ok && fsync(fd) == 0;
    // Taken before close for the errno reason; empty when every step succeeded.
    const std::string failure = ok ? std::string() : SystemError("cannot write", temporary);
    close(fd);
    if (ok && rename(temporary.c_str(), path.c_str()) != 0)
    {
        const std::string message = SystemError("cannot replace", path);
        unlink(temporary.c_str());
        throw RegistryError(message);
    }
    if (!ok)
    {
        unlink(temporary.c_str());
        throw RegistryError(failure);
    }
}

} // namespace

namespace Registry
{

std::string HiveFile(RegistryHive hive)
{
    return PlandeckHome() + "/" + HiveName(hive);
}

RegistryTree Load(RegistryHive hive)
{
    // Each call reads the file anew, so two reads may see different snapshots if a change lands
    // between them.
    const std::string path = HiveFile(hive);
    std::string text;
    if (!ReadHive(hive, path, &text))
    {
        return RegistryTree();
    }
    return RegistryTree::FromText(text, path);
}

void Edit(RegistryHive hive, const std::function<void(RegistryTree&)>& change)
{
    try
    {
        EnsurePlandeckHome();
        const std::string path = HiveFile(hive);
        // For the classes hive the folder and file check runs before FileLock creates the lock
        // file, so a refused folder throws here with nothing made in it. A missing file passes.
        if (hive == RegistryHive::ClassesRoot)
        {
            // Nothing, not even the lock, is made in a folder that another user may write.
            if (const int checked = OpenHive(hive, path); checked >= 0)
            {
                close(checked);
            }
        }
        // The lock is held until Edit returns, covering the read, the change and the rename; this
        // keeps concurrent writers from losing each other's keys.
        const FileLock lock(path + ".lock");
        std::string before;
        const bool existed = ReadHive(hive, path, &before);
        // A damaged file throws from FromText here, before change runs, so it is never
        // overwritten.
        RegistryTree tree = existed ? RegistryTree::FromText(before, path) : RegistryTree();
        change(tree);
        const std::string after = tree.ToText();
        // A new hive is written even when empty, leaving a file with just the header; an unchanged
        // one is not rewritten.
        if (!existed || after != before)
        {
            WriteAtomically(path, after);
        }
    }
    catch (const RegistryError&)
    {
        throw;
    }
    catch (const std::runtime_error& e) // the folder or the lock
    {
        // Any other std::runtime_error, including one thrown by change, becomes a RegistryError
        // with the same text. Exceptions outside runtime_error, such as DeleteTree's
        // std::invalid_argument, pass through unchanged.
        throw RegistryError(e.what());
    }
}

std::optional<std::wstring> GetValue(RegistryHive hive, std::wstring_view path, std::wstring_view name)
{
    return Load(hive).GetValue(path, name);
}

bool KeyExists(RegistryHive hive, std::wstring_view path)
{
    return Load(hive).KeyExists(path);
}

std::vector<std::wstring> SubKeys(RegistryHive hive, std::wstring_view path)
{
    return Load(hive).SubKeys(path);
}

std::vector<RegistryValue> Values(RegistryHive hive, std::wstring_view path)
{
    return Load(hive).Values(path);
}

void CreateKey(RegistryHive hive, std::wstring_view path)
{
    Edit(hive, [&](RegistryTree& tree) { tree.CreateKey(path); });
}

void SetValue(RegistryHive hive, std::wstring_view path, std::wstring_view name, std::wstring_view data)
{
    Edit(hive, [&](RegistryTree& tree) { tree.SetValue(path, name, data); });
}

bool DeleteValue(RegistryHive hive, std::wstring_view path, std::wstring_view name)
{
    bool deleted = false;
    // The lambda runs under the lock, so deleted reflects the file at that moment; a false result
    // leaves the text equal and nothing is written.
    Edit(hive, [&](RegistryTree& tree) { deleted = tree.DeleteValue(path, name); });
    return deleted;
}

bool DeleteTree(RegistryHive hive, std::wstring_view path)
{
    bool deleted = false;
    Edit(hive, [&](RegistryTree& tree) { deleted = tree.DeleteTree(path); });
    return deleted;
}

} // namespace Registry
