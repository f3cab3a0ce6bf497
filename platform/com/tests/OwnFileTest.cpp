// The walk from the root that decides whether a path is this user's to read or write by: which
// folders and links it passes, which it refuses, and that it opens what it checked.
#include "com/OwnFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;

// Each test gets a new folder of its own under the system temp folder, and TearDown removes it.
class OwnFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "ownfile-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        // The canonical path contains no links, so the expected resolved names built from root_
        // match what the walk reports even when the temp folder is reached through a link.
        root_ = fs::canonical(pattern).string();
        ASSERT_EQ(chmod(root_.c_str(), 0755), 0);
        Reset();
    }
    void TearDown() override { fs::remove_all(root_); }

    // The folder as SetUp made it: own/file ("mine") and own/sub.
    void Reset()
    {
        // Every entry of root_ is cleared, but root_ itself and the mode SetUp gave it stay.
        for (const fs::directory_entry& entry : fs::directory_iterator(root_))
        {
            fs::remove_all(entry.path());
        }
        fs::create_directories(root_ + "/own/sub");
        Write(root_ + "/own/file", "mine");
    }

    static void Write(const std::string& prmPath, const std::string& prmText)
    {
        std::ofstream(prmPath) << prmText;
        // The mode is set explicitly because the umask decides what ofstream creates: with a umask
        // of 0 the file would be 0666, which the walk refuses as writable by others.
        ASSERT_EQ(chmod(prmPath.c_str(), 0644), 0);
    }

    std::string root_;
};

TEST_F(OwnFileTest, APathIsTakenOnlyWhenNobodyElseCouldHaveChangedItAllTheWayDown)
{
    // In each case, make changes the tree, path is opened, and failure is the expected errno.
    // named is the resolved path on success and a piece of the error text on failure.
    struct Case
    {
        const char* what;
        std::function<void()> make;
        std::string path;
        int failure; // 0: opened
        std::string named;
    };
    const std::string own = root_ + "/own";
    // A sticky folder is accepted on the way to a file but not as the folder holding it. A folder
    // others may write without the sticky bit is refused even on the way. A missing file in a
    // sticky folder still gives ENOENT.
    std::vector<Case> cases = {
        {"an own file in an own folder", [] {}, own + "/file", 0, own + "/file"},
        {"a path through \"..\" and \".\"", [] {}, own + "/sub/.././file", 0, own + "/file"},
        {"a link on the way in an own folder, resolved",
         [&] { fs::create_directory_symlink(own, root_ + "/link"); }, root_ + "/link/file", 0, own + "/file"},
        {"a relative link on the way", [&] { fs::create_directory_symlink("..", own + "/sub/up"); },
         own + "/sub/up/file", 0, own + "/file"},
        {"the file itself a link", [&] { fs::create_symlink(own + "/file", own + "/alias"); }, own + "/alias",
         EACCES, own + "/alias is a symbolic link; refused"},
        {"a link loop", [&] { fs::create_directory_symlink(own + "/loop", own + "/loop"); },
         own + "/loop/file", EACCES, "too many symbolic links"},
        {"a file that others may write", [&] { chmod((own + "/file").c_str(), 0666); }, own + "/file", EACCES,
         own + "/file may be written by others; refused"},
        {"a folder on the way that others may write", [&] { chmod(own.c_str(), 0777); }, own + "/sub/x",
         EACCES,
         "the folder " + own + " on the way to the file " + own + "/sub/x may be written by others; refused"},
        {"a sticky folder holding the file", [&] { chmod(own.c_str(), 01777); }, own + "/file", EACCES,
         "use a folder of your own"},
        {"nothing in a sticky folder", [&] { chmod(own.c_str(), 01777); }, own + "/none", ENOENT, ""},
        {"a sticky folder on the way",
         [&]
         {
             chmod(own.c_str(), 01777);
             Write(own + "/sub/y", "mine");
         },
         own + "/sub/y", 0, own + "/sub/y"},
        {"no file", [] {}, own + "/none", ENOENT, ""},
        {"a FIFO", [&] { ASSERT_EQ(mkfifo((own + "/fifo").c_str(), 0644), 0); }, own + "/fifo", EACCES,
         "is not a regular file"},
    };
    // These cases hand folders, links and files to another uid, and only root may do that.
    if (geteuid() == 0)
    {
        cases.push_back(
            {"a folder of another user on the way",
             [&] { ASSERT_EQ(chown((own + "/sub").c_str(), 65534, 65534), 0); }, own + "/sub/x", EPERM,
             "the folder " + own + "/sub on the way to the file " + own + "/sub/x belongs to another user"});
        // In a sticky folder, a link owned by someone else is refused with EPERM, although links
        // of one's own are followed.
        cases.push_back({"another user's link in a sticky folder",
                         [&]
                         {
                             chmod(own.c_str(), 01777);
                             fs::create_directory_symlink(own + "/sub", own + "/theirs");
                             ASSERT_EQ(lchown((own + "/theirs").c_str(), 65534, 65534), 0);
                             Write(own + "/sub/x", "");
                         },
                         own + "/theirs/x", EPERM, "the symbolic link " + own + "/theirs"});
        cases.push_back({"another user's file",
                         [&] { ASSERT_EQ(chown((own + "/file").c_str(), 65534, 65534), 0); }, own + "/file",
                         EACCES, own + "/file belongs to another user"});
    }
    else
    {
        std::cout << "[ SKIPPED  ] the cases of another user's folder, link and file: they need root\n";
    }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Reset at the end of each pass restores the tree, so every case starts from own/file and
        // own/sub alone.
        c.make();
        std::string error;
        std::string resolved;
        const int fd = OpenOwnFile(c.path, "the file", &error, &resolved);
        // errno is copied at once, before any later call can overwrite it.
        const int failure = errno;
        if (c.failure == 0)
        {
            ASSERT_GE(fd, 0) << error;
            EXPECT_EQ(resolved, c.named);
            std::string bytes;
            // Reading mine through the returned descriptor shows that the file that was checked is
            // the one that was opened.
            EXPECT_TRUE(ReadOwnFile(fd, "the file", &bytes, &error));
            EXPECT_EQ(bytes, "mine");
            close(fd);
        }
        else
        {
            EXPECT_EQ(fd, -1);
            EXPECT_EQ(failure, c.failure) << error;
            EXPECT_NE(error.find(c.named), std::string::npos) << error;
        }
        Reset();
    }
}

TEST_F(OwnFileTest, FilesAreWrittenOnlyInAnOwnFolderAndNeverThroughALink)
{
    const std::string own = root_ + "/own";
    std::string error;
    std::string resolved;
    // With the create flag true the missing folder is made, and resolved receives its path for the
    // OpenOwnFileAt calls that follow.
    const int made = OpenOwnFolder(own + "/dump", "the dump folder", true, &error, &resolved);
    ASSERT_GE(made, 0) << error;
    EXPECT_EQ(resolved, own + "/dump");

    // The file is opened by name inside the folder that the descriptor made refers to, with
    // O_TRUNC passed as an extra flag.
    const int fd = OpenOwnFileAt(made, resolved, "Items.txt", O_TRUNC, "the dump file", &error);
    ASSERT_GE(fd, 0) << error;
    EXPECT_EQ(write(fd, "x", 1), 1);
    close(fd);
    EXPECT_TRUE(fs::is_regular_file(own + "/dump/Items.txt"));

    // A dangling link makes nothing where it points; a link to a file writes nothing there.
    fs::create_symlink(own + "/made", own + "/dump/dangling");
    fs::create_symlink(own + "/file", own + "/dump/pointing");
    for (const char* name : {"dangling", "pointing"})
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(OpenOwnFileAt(made, resolved, name, O_APPEND, "the log", &error), -1);
        EXPECT_EQ(errno, EACCES);
        EXPECT_NE(error.find("is a symbolic link; refused"), std::string::npos) << error;
    }
    close(made);
    // Both refusals left the targets alone: nothing was made, and own/file still holds its four
    // bytes.
    EXPECT_FALSE(fs::exists(own + "/made"));
    EXPECT_EQ(fs::file_size(own + "/file"), 4u);

    // A folder that is a link, or one that others may write, is no folder to make files in.
    fs::create_directory_symlink(own + "/sub", own + "/aside");
    // The link points at an own folder, yet a folder given through a link is still refused.
    EXPECT_EQ(OpenOwnFolder(own + "/aside", "the dump folder", true, &error), -1);
    EXPECT_NE(error.find("is a symbolic link; refused"), std::string::npos) << error;
    // A folder that is sticky and writable by all passes on the way to a file, as shown above, but
    // is refused as the folder to make files in.
    ASSERT_EQ(chmod((own + "/sub").c_str(), 01777), 0);
    EXPECT_EQ(OpenOwnFolder(own + "/sub", "the dump folder", true, &error), -1);
    EXPECT_NE(error.find("may be written by others; refused: use a folder of your own"), std::string::npos)
        << error;
}

} // namespace
