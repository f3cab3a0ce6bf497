// The walk that decides whether a path is this user's to read or write by: which folders and links it
// passes, which it refuses, that a relative path is taken from the working folder itself, and that it
// opens what it checked.
#include "halcyn/HCOwnFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using Failure = HCCheckedFile::Failure;

// Each test works in a fresh temporary folder, root_, which holds own/file with the text mine and
// the empty folder own/sub. TearDown removes all of it.
class HCOwnFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "ownfile-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        // The canonical name contains no links, so the resolved paths the walk reports can be
        // compared with names built on root_.
        root_ = fs::canonical(pattern).string();
        // Sets a fixed mode that group and others cannot write, so root_ itself passes the walk's
        // check for folders that others may write.
        ASSERT_EQ(chmod(root_.c_str(), 0755), 0);
        Reset();
    }
    void TearDown() override { fs::remove_all(root_); }

    // The folder as SetUp made it: own/file ("mine") and own/sub.
    void Reset()
    {
        // Clears whatever a case made, such as links, FIFOs, changed modes or other owners, by
        // removing everything under root_ and making the two entries again.
        for (const fs::directory_entry& entry : fs::directory_iterator(root_))
        {
            fs::remove_all(entry.path());
        }
        fs::create_directories(root_ + "/own/sub");
        Write(root_ + "/own/file", "mine");
    }

    static std::string ReadText(const std::string& prmPath)
    {
        std::ifstream in(prmPath);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    static void Write(const std::string& prmPath, const std::string& prmText)
    {
        // A new file's mode depends on the umask, and under a umask of 0 it would be 0666, which
        // the walk refuses as written by others. Setting 0644 keeps every file the test writes
        // acceptable.
        std::ofstream(prmPath) << prmText;
        ASSERT_EQ(chmod(prmPath.c_str(), 0644), 0);
    }

    std::string root_;
};

TEST_F(HCOwnFileTest, APathIsTakenOnlyWhenNobodyElseCouldHaveChangedItAllTheWayDown)
{
    struct Case
    {
        const char* what;
        std::function<void()> make;
        std::string path;
        Failure failure; // None: opened
        // On success, the path the read must report; on failure, a text the reason must contain.
        // An empty text is found at position 0 of any reason, so the Missing cases check only the
        // failure kind.
        std::string named;
    };
    const std::string own = root_ + "/own";
    // Links among folders are followed and the resolved path is reported, but a link as the file
    // itself is refused. A folder others may write is refused anywhere on the way. A sticky folder
    // is refused only as the one holding an existing file; a missing file there gives Missing. A
    // 300-character name exceeds the limit for one name and gives Unusable with the system's
    // message.
    std::vector<Case> cases = {
        {"an own file in an own folder", [] {}, own + "/file", Failure::None, own + "/file"},
        {"a path through \"..\" and \".\"", [] {}, own + "/sub/.././file", Failure::None, own + "/file"},
        {"a link on the way in an own folder, resolved",
         [&] { fs::create_directory_symlink(own, root_ + "/link"); }, root_ + "/link/file", Failure::None,
         own + "/file"},
        {"a relative link on the way", [&] { fs::create_directory_symlink("..", own + "/sub/up"); },
         own + "/sub/up/file", Failure::None, own + "/file"},
        {"the file itself a link", [&] { fs::create_symlink(own + "/file", own + "/alias"); }, own + "/alias",
         Failure::Refused, own + "/alias is a symbolic link; refused"},
        {"a link loop", [&] { fs::create_directory_symlink(own + "/loop", own + "/loop"); },
         own + "/loop/file", Failure::Refused, "too many symbolic links"},
        {"a file that others may write", [&] { chmod((own + "/file").c_str(), 0666); }, own + "/file",
         Failure::Refused, own + "/file may be written by others; refused"},
        {"a folder on the way that others may write", [&] { chmod(own.c_str(), 0777); }, own + "/sub/x",
         Failure::Refused,
         "the folder " + own + " on the way to the file " + own + "/sub/x may be written by others; refused"},
        {"a sticky folder holding the file", [&] { chmod(own.c_str(), 01777); }, own + "/file",
         Failure::Refused, "use a folder of your own"},
        {"nothing in a sticky folder", [&] { chmod(own.c_str(), 01777); }, own + "/none", Failure::Missing,
         ""},
        {"a sticky folder on the way",
         [&]
         {
             // Only own becomes sticky, while own/sub stays 0755, so a sticky folder further up
             // does not stop the read of own/sub/y.
             chmod(own.c_str(), 01777);
             Write(own + "/sub/y", "mine");
         },
         own + "/sub/y", Failure::None, own + "/sub/y"},
        {"no file", [] {}, own + "/none", Failure::Missing, ""},
        {"a folder name longer than a name may be", [] {}, own + "/" + std::string(300, 'x') + "/file",
         Failure::Unusable, "File name too long"},
        {"a FIFO", [&] { ASSERT_EQ(mkfifo((own + "/fifo").c_str(), 0644), 0); }, own + "/fifo",
         Failure::Refused, "is not a regular file"},
    };
    // Changing an owner needs root. Another user's folder or link on the way gives OthersPlace,
    // while another user's file itself is Refused.
    if (geteuid() == 0)
    {
        cases.push_back(
            {"a folder of another user on the way",
             [&] { ASSERT_EQ(chown((own + "/sub").c_str(), 65534, 65534), 0); }, own + "/sub/x",
             Failure::OthersPlace,
             "the folder " + own + "/sub on the way to the file " + own + "/sub/x belongs to another user"});
        cases.push_back({"another user's link in a sticky folder",
                         [&]
                         {
                             chmod(own.c_str(), 01777);
                             fs::create_directory_symlink(own + "/sub", own + "/theirs");
                             // lchown changes the owner of the link itself, not of the folder it
                             // points to.
                             ASSERT_EQ(lchown((own + "/theirs").c_str(), 65534, 65534), 0);
                             Write(own + "/sub/x", "");
                         },
                         own + "/theirs/x", Failure::OthersPlace, "the symbolic link " + own + "/theirs"});
        cases.push_back({"another user's file",
                         [&] { ASSERT_EQ(chown((own + "/file").c_str(), 65534, 65534), 0); }, own + "/file",
                         Failure::Refused, own + "/file belongs to another user"});
    }
    else
    {
        std::cout << "[ SKIPPED  ] the cases of another user's folder, link and file: they need root\n";
    }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case makes its change before the read, and Reset afterwards undoes it for the next
        // case.
        c.make();
        std::string bytes;
        const HCCheckedFile read = HCOwnFile::ReadWhole(c.path, "the file", &bytes);
        EXPECT_EQ(read.failure, c.failure) << read.reason;
        if (c.failure == Failure::None)
        {
            EXPECT_EQ(read.path, c.named);
            EXPECT_EQ(bytes, "mine");
        }
        else
        {
            // A walk that fails leaves no descriptor open.
            EXPECT_FALSE(read.fd.IsOpen());
            EXPECT_NE(read.reason.find(c.named), std::string::npos) << read.reason;
        }
        Reset();
    }
}

TEST_F(HCOwnFileTest, FilesAreWrittenOnlyInAnOwnFolderAndNeverThroughALink)
{
    const std::string own = root_ + "/own";
    // With true, the folder is made when it is missing: own/dump does not exist before this call.
    const HCCheckedFile made = HCOwnFile::OpenFolder(own + "/dump", "the dump folder", true);
    ASSERT_TRUE(made) << made.reason;
    EXPECT_EQ(made.path, own + "/dump");
    Write(own + "/dump/Items.txt", "an earlier dump");
    {
        // O_TRUNC empties the earlier dump, so after one byte is written the file holds just x.
        const HCCheckedFile file = HCOwnFile::OpenAt(made, "Items.txt", O_TRUNC, "the dump file");
        ASSERT_TRUE(file) << file.reason;
        EXPECT_EQ(write(file.fd.Get(), "x", 1), 1);
    }
    EXPECT_EQ(ReadText(own + "/dump/Items.txt"), "x");

    // Nothing is made where a dangling link points, nothing written where a link points, and a FIFO
    // with no reader or anything else that is no regular file is refused as such and left there.
    fs::create_symlink(own + "/made", own + "/dump/dangling");
    fs::create_symlink(own + "/file", own + "/dump/pointing");
    ASSERT_EQ(mkfifo((own + "/dump/fifo").c_str(), 0644), 0);
    struct Refusal
    {
        std::string name;
        std::string reason;
    };
    std::vector<Refusal> refusals = {{"dangling", "is a symbolic link; refused"},
                                     {"pointing", "is a symbolic link; refused"},
                                     {"fifo", own + "/dump/fifo is not a regular file"}};
    if (geteuid() == 0)
    {
        Write(own + "/dump/theirs", "another user's");
        ASSERT_EQ(chown((own + "/dump/theirs").c_str(), 65534, 65534), 0);
        refusals.push_back({"theirs", own + "/dump/theirs belongs to another user"});
    }
    else
    {
        std::cout << "[ SKIPPED  ] the case of another user's file in the folder: it needs root\n";
    }
    for (const Refusal& refusal : refusals)
    {
        SCOPED_TRACE(refusal.name);
        // Each name is opened with O_TRUNC, so a file that was not refused would lose its content.
        const HCCheckedFile file = HCOwnFile::OpenAt(made, refusal.name, O_TRUNC, "the log");
        EXPECT_EQ(file.failure, Failure::Refused);
        EXPECT_NE(file.reason.find(refusal.reason), std::string::npos) << file.reason;
    }
    // Neither link was followed: own/made was not created, and own/file still reads mine.
    EXPECT_FALSE(fs::exists(own + "/made"));
    EXPECT_EQ(ReadText(own + "/file"), "mine");
    EXPECT_TRUE(fs::is_fifo(own + "/dump/fifo"));
    if (geteuid() == 0)
    {
        EXPECT_EQ(ReadText(own + "/dump/theirs"), "another user's");
    }

    // A folder that is a link, or one that others may write, is no folder to make files in.
    fs::create_directory_symlink(own + "/sub", own + "/aside");
    // A folder named through a link is refused even though own/sub, where it points, is an own
    // folder.
    HCCheckedFile refused = HCOwnFile::OpenFolder(own + "/aside", "the dump folder", true);
    EXPECT_EQ(refused.failure, Failure::Refused);
    EXPECT_NE(refused.reason.find("is a symbolic link; refused"), std::string::npos) << refused.reason;
    // A sticky folder on the way was accepted for reading, but as the folder to make files in,
    // mode 01777 is refused.
    ASSERT_EQ(chmod((own + "/sub").c_str(), 01777), 0);
    refused = HCOwnFile::OpenFolder(own + "/sub", "the dump folder", true);
    EXPECT_EQ(refused.failure, Failure::Refused);
    EXPECT_NE(refused.reason.find("may be written by others; refused: use a folder of your own"),
              std::string::npos)
        << refused.reason;
}

// A relative path is taken from the working folder itself, whatever names it: the folder it was
// moved to, one too deep to be named, never one that was removed, and never one below a folder of
// another user or one that others may write.
TEST_F(HCOwnFileTest, ARelativePathIsTakenFromTheWorkingFolderItselfCheckedUpToTheRoot)
{
    // back and the Return guard declared after it are destroyed in reverse order, so the guard's
    // fchdir runs while back is still open. It also runs when an ASSERT ends the test early.
    const HCFileDescriptor back(open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct Return
    {
        int fd;
        ~Return() { EXPECT_EQ(fchdir(fd), 0); }
    } returning{back.Get()};
    const std::string own = root_ + "/own";
    std::string bytes;

    ASSERT_EQ(chdir(own.c_str()), 0);
    // The working folder is moved away and a new own with another file is put at its old name. The
    // read must still give mine from the folder itself and name it by its new place.
    fs::rename(own, root_ + "/moved");
    fs::create_directory(own);
    Write(own + "/file", "put where the working folder was");
    HCCheckedFile read = HCOwnFile::ReadWhole("file", "the file", &bytes);
    ASSERT_TRUE(read) << read.reason;
    EXPECT_EQ(bytes, "mine");
    EXPECT_EQ(read.path, root_ + "/moved/file");

    // Deeper than the longest path: the folders are named from the working folder.
    std::string deep = root_ + "/moved";
    ASSERT_EQ(chdir(deep.c_str()), 0);
    const std::string step(200, 'd');
    // Each step adds 201 characters, a slash and 200 d's, until the full name is longer than
    // PATH_MAX and can no longer be used as one path.
    while (deep.size() <= PATH_MAX)
    {
        ASSERT_EQ(mkdir(step.c_str(), 0755), 0);
        ASSERT_EQ(chdir(step.c_str()), 0);
        deep += "/" + step;
    }
    Write("file", "mine, deep");
    read = HCOwnFile::ReadWhole("file", "the file", &bytes);
    ASSERT_TRUE(read) << read.reason;
    EXPECT_EQ(bytes, "mine, deep");
    // A folder too deep to be named is reported by the relative name ./file.
    EXPECT_EQ(read.path, "./file");
    const HCCheckedFile dump = HCOwnFile::OpenFolder("dump", "the dump folder", true);
    ASSERT_TRUE(dump) << dump.reason;
    EXPECT_TRUE(HCOwnFile::OpenAt(dump, "Items.txt", O_TRUNC, "the dump file"));
    struct stat info
    {
    };
    EXPECT_EQ(fstatat(dump.fd.Get(), "Items.txt", &info, 0), 0);

    // Others may write a folder above it.
    ASSERT_EQ(chmod((root_ + "/moved").c_str(), 0777), 0);
    read = HCOwnFile::ReadWhole("file", "the file", &bytes);
    EXPECT_EQ(read.failure, Failure::Refused);
    EXPECT_NE(read.reason.find("may be written by others; refused"), std::string::npos) << read.reason;
    ASSERT_EQ(chmod((root_ + "/moved").c_str(), 0755), 0);
    if (geteuid() == 0)
    {
        ASSERT_EQ(chown((root_ + "/moved").c_str(), 65534, 65534), 0);
        read = HCOwnFile::ReadWhole("file", "the file", &bytes);
        EXPECT_EQ(read.failure, Failure::OthersPlace);
        EXPECT_NE(read.reason.find("belongs to another user"), std::string::npos) << read.reason;
        // Gives the folder back to uid 0, which is the user the test runs as in this branch.
        ASSERT_EQ(chown((root_ + "/moved").c_str(), 0, 0), 0);
    }
    else
    {
        std::cout << "[ SKIPPED  ] the case of another user's folder above: it needs root\n";
    }
    // Too deep to be removed by its name: from the bottom up.
    fs::remove_all("dump");
    fs::remove("file");
    // Climbs back one 201-character step at a time. The loop stops once depth is no more than the
    // length of root_ plus 6, the length of /moved, so exactly the steps that were made are
    // removed.
    for (size_t depth = deep.size(); depth > root_.size() + 6; depth -= step.size() + 1)
    {
        ASSERT_EQ(chdir(".."), 0);
        ASSERT_EQ(rmdir(step.c_str()), 0);
    }

    // Removed: nothing is read from it or made in it, and nothing elsewhere in its place.
    const bool rootHadADump = fs::exists("/FlatFileDump");
    ASSERT_EQ(chdir(own.c_str()), 0);
    // Removes the working folder while the process is still in it.
    fs::remove_all(own);
    read = HCOwnFile::ReadWhole("file", "the file", &bytes);
    EXPECT_EQ(read.failure, Failure::Unusable);
    EXPECT_NE(read.reason.find("the working folder on the way to the file file (in the working folder, which "
                               "has no name"),
              std::string::npos)
        << read.reason;
    EXPECT_NE(read.reason.find("was removed"), std::string::npos) << read.reason;
    EXPECT_EQ(HCOwnFile::OpenFolder("FlatFileDump", "the dump folder", true).failure, Failure::Unusable);
    // The refused make must not have made FlatFileDump at the file system's root instead.
    EXPECT_EQ(fs::exists("/FlatFileDump"), rootHadADump);
}

} // namespace
