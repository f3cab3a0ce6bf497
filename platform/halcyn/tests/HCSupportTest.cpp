/*
 * Exercises the platform support classes: the precision-aware double, the case-insensitive INI
 * reader, the UTF-8 file stream, file and path helpers, the size-limited memory pool, the thread
 * with end callbacks, the exception with a stack, and classes pooled by HM_POOLED_CLASS. File
 * tests work in a fresh temporary directory per test and remove it at the end. Pool tests set a
 * limit relative to the bytes already in use and reset it with SetLimit(0) before they finish.
 */
#include "halcyn/HCConfigFile.h"
#include "halcyn/HCDouble.h"
#include "halcyn/HCException.h"
#include "halcyn/HCFile.h"
#include "halcyn/HCFileStream.h"
#include "halcyn/HCPath.h"
#include "halcyn/HCThread.h"
#include "halcyn/HMClassPool.h"
#include "halcyn/HMMemoryPool.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>
#include <vector>

namespace
{
std::filesystem::path TempDir()
{
    // The process id and test name keep runs and tests apart, and removing first clears leftovers
    // from an earlier run that ended early.
    auto dir = std::filesystem::temp_directory_path() /
               ("halcyn-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

std::string ReadAll(const std::filesystem::path& prmPath)
{
    // Binary mode returns the bytes exactly as written, so the UTF-8 and line-ending checks see
    // the real file.
    std::ifstream in(prmPath, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
} // namespace

TEST(HCDouble, MagnitudesBelowThePrecisionAreZero)
{
    HCDouble a = 0.1 + 0.2;
    HCDouble b = a - 0.3; // a tiny remainder without the precision rule
    // In plain doubles 0.1 + 0.2 - 0.3 leaves about 5.6e-17; HCDouble is expected to make it
    // exactly 0.
    EXPECT_EQ(b.Value(), 0.0);
    EXPECT_TRUE(b.IsZero());
    HCDouble c = 10.0;
    c -= 10.0 + 1e-12;
    EXPECT_EQ(c.Value(), 0.0);
    EXPECT_DOUBLE_EQ((HCDouble(90.0) / HCDouble(4.0)).Value(), 22.5);
}

TEST(HCConfigFile, SectionsAndKeysIgnoreCase)
{
    auto dir = TempDir();
    // The text mixes CRLF and LF lines, a comment line, spaces around '=', a trailing space and a
    // value that itself contains '=', which must be kept whole after the first '='.
    std::ofstream(dir / "Ostrel.ini")
        << "; comment\r\n[DatabaseConnection]\r\nConnectionType = OLEDB \r\n"
           "ConnectionString=Provider=SQLite;Data Source=x.db\r\n[ErrorLogging]\nLevel=2\n";
    HCConfigFile config;
    ASSERT_TRUE(config.Load(HCString::FromUtf8((dir / "Ostrel.ini").string())));
    EXPECT_EQ(config.Get(L"databaseconnection", L"CONNECTIONTYPE", L"x"), L"OLEDB");
    EXPECT_EQ(config.Get(L"DatabaseConnection", L"ConnectionString"), L"Provider=SQLite;Data Source=x.db");
    EXPECT_EQ(config.Get(L"ErrorLogging", L"Level", L"0"), L"2");
    EXPECT_EQ(config.Get(L"ErrorLogging", L"Missing", L"dflt"), L"dflt");
    EXPECT_EQ(config.Get(L"NoSection", L"Level", L"0"), L"0");
    EXPECT_FALSE(config.Load(HCString::FromUtf8((dir / "absent.ini").string())));
    std::filesystem::remove_all(dir);
}

TEST(HCFileStream, WritesWideTextAsUtf8WithCLocaleNumbers)
{
    auto dir = TempDir();
    HCString path = HCString::FromUtf8((dir / "log.txt").string());
    {
        HCFileStream out(path);
        ASSERT_TRUE(out.IsOpen());
        // The integer is expected without digit grouping, and std::endl must flush before the
        // stream closes.
        out << L"Zürich " << 1234567 << L" " << 1.5 << std::endl;
        EXPECT_EQ(ReadAll(dir / "log.txt"), "Z\xC3\xBCrich 1234567 1.5\n") << "endl flushes";
    }
    {
        // The second argument opens the file for appending, so "more" follows the first line.
        HCFileStream out(path, true);
        out << L"more";
        EXPECT_TRUE(out.Close());
    }
    EXPECT_EQ(ReadAll(dir / "log.txt"), "Z\xC3\xBCrich 1234567 1.5\nmore");
    HCFileStream bad(HCString::FromUtf8((dir / "no" / "such" / "x.txt").string()));
    EXPECT_FALSE(bad.IsOpen());
    // A stream that failed to open takes writes without throwing but reports fail afterwards.
    bad << L"lost";
    EXPECT_TRUE(bad.fail());
    std::filesystem::remove_all(dir);
}

TEST(HCFile, RenameNeverReplaces)
{
    auto dir = TempDir();
    HCString a = HCString::FromUtf8((dir / "a").string());
    HCString b = HCString::FromUtf8((dir / "b").string());
    std::ofstream(dir / "a") << "A";
    std::ofstream(dir / "b") << "B";
    EXPECT_FALSE(HCFile::Rename(a, b));
    EXPECT_EQ(ReadAll(dir / "b"), "B");
    // RemoveIfExists also reports success when the file is already gone, as the second call shows.
    EXPECT_TRUE(HCFile::RemoveIfExists(b));
    EXPECT_TRUE(HCFile::RemoveIfExists(b));
    EXPECT_TRUE(HCFile::Rename(a, b));
    EXPECT_TRUE(HCFile::Exists(b));
    EXPECT_FALSE(HCFile::Exists(a));
    EXPECT_EQ(HCPath::GetDirectory(b), HCString::FromUtf8(dir.string()));
    EXPECT_EQ(HCPath::Combine(HCString::FromUtf8(dir.string()), L"b"), b);
    std::filesystem::remove_all(dir);
}

TEST(HMMemoryPool, LimitAndThreads)
{
    std::size_t before = HMMemoryPool::GetBytesInUse();
    // The limit counts all bytes in use, so it is set relative to the amount before: 100 bytes
    // fit, but a 1 MiB request returns null.
    HMMemoryPool::SetLimit(before + 4096);
    void* small = HMMemoryPool::New(100);
    EXPECT_NE(small, nullptr);
    EXPECT_EQ(HMMemoryPool::New(1 << 20), nullptr) << "over the limit the pool has nothing";
    HMMemoryPool::Delete(small);
    // Resetting to zero here keeps the aligned and threaded allocations below from being held to
    // the 4096-byte headroom.
    HMMemoryPool::SetLimit(0);

    void* aligned = HMMemoryPool::NewAligned(64, 256);
    ASSERT_NE(aligned, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 256, 0u);
    HMMemoryPool::Delete(aligned);

    std::vector<std::thread> threads;
    // Eight threads each take and release 2000 blocks of 16 to 215 bytes at once.
    for (int t = 0; t < 8; ++t)
        threads.emplace_back(
            []
            {
                std::vector<void*> blocks;
                for (int i = 0; i < 2000; ++i)
                    blocks.push_back(HMMemoryPool::New(static_cast<std::size_t>(16 + i % 200)));
                for (void* p : blocks)
                    HMMemoryPool::Delete(p);
            });
    for (auto& t : threads)
        t.join();
    HMMemoryPool::Delete(nullptr);
}

TEST(HCThread, RunsBodyThenEndCallbacks)
{
    struct Worker
    {
        std::vector<int> order;
        void Body() { order.push_back(1); }
        void End() { order.push_back(2); }
        void Throw() { throw std::runtime_error("escapes no thread"); }
    } w;
    // The body throws; the test expects the exception to stay inside the thread and both end
    // callbacks to run afterwards in the order added.
    HCThread thread(std::make_shared<HCCallbackMethVoid<Worker>>(&w, &Worker::Throw));
    thread.AddEndCallback(std::make_shared<HCCallbackMethVoid<Worker>>(&w, &Worker::Body));
    thread.AddEndCallback(std::make_shared<HCCallbackMethVoid<Worker>>(&w, &Worker::End));
    EXPECT_TRUE(thread.Start());
    // A second Start on the same thread object is expected to fail.
    EXPECT_FALSE(thread.Start());
    thread.Join();
    EXPECT_EQ(w.order, (std::vector<int>{1, 2}));
    EXPECT_FALSE(thread.IsRunning());
}

TEST(HCException, CarriesMessageAndStack)
{
    // Constructed with true, the exception reports LogInErrorFile; What gives the wide message
    // first and a stack section after it.
    HCException e(L"boom", true);
    EXPECT_STREQ(e.what(), "boom");
    EXPECT_TRUE(e.LogInErrorFile());
    EXPECT_EQ(e.What().Find(L"boom"), 0u);
    EXPECT_NE(e.What().Find(L"Stack: "), HCString::npos);
}

namespace
{
struct Pooled
{
    HM_POOLED_CLASS(Pooled)
    virtual ~Pooled() = default;
    char bytes[200] = {};
};
struct LargerPooled : Pooled
{
    char more[300] = {};
};
} // namespace

TEST(HMClassPool, ObjectsShareSlabsAndFreedBlocksServeTheNext)
{
    std::vector<Pooled*> objects;
    for (int i = 0; i < 600; ++i) // more than one slab
        objects.push_back(new Pooled);
    std::vector<Pooled*> sorted = objects;
    std::sort(sorted.begin(), sorted.end());
    // After sorting, an address handed out twice would sit next to its duplicate, where
    // adjacent_find finds it.
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "a block handed out twice";
    for (Pooled* objectP : objects)
        objectP->bytes[199] = 1; // every block holds a whole object
    Pooled* freedP = objects[17];
    delete freedP;
    // The block just freed is expected to serve the very next new of the same class.
    objects[17] = new Pooled;
    EXPECT_EQ(objects[17], freedP);

    // A subclass of another size goes to the heap and back; deleting it through the base is sound.
    Pooled* largerP = new LargerPooled;
    std::fill(std::begin(static_cast<LargerPooled*>(largerP)->more),
              std::end(static_cast<LargerPooled*>(largerP)->more), 'x');
    delete largerP;
    for (Pooled* objectP : objects)
        delete objectP;
}

TEST(HMClassPool, ADryMemoryPoolThrows)
{
    struct Fresh
    {
        HM_POOLED_CLASS(Fresh)
        char bytes[64];
    };
    // With only 1024 bytes of headroom, the test expects the first new of Fresh to throw bad_alloc
    // rather than return null; after the reset the same new succeeds.
    HMMemoryPool::SetLimit(HMMemoryPool::GetBytesInUse() + 1024);
    EXPECT_THROW(delete new Fresh, std::bad_alloc);
    HMMemoryPool::SetLimit(0);
    delete new Fresh;
}
