// Frames as they go out and come in: a body longer than a frame travels in pieces and arrives whole,
// one within a frame goes exactly as it always has, and an answer longer than the reader accepts is
// read past without losing the frames after it.

#include "com/WireFrame.h"
#include "com/FrameIo.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <thread>

namespace
{

using namespace std::chrono_literals;

struct SocketPair
{
    SocketPair()
    {
        int fds[2];
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        writer = Socket(fds[0]);
        reader = Socket(fds[1]);
    }
    Socket writer;
    Socket reader;
};

// A reply-like body: a number, `texts` texts of `units` units each (long enough to be kept, not
// copied, when `keep` is set), and a closing byte.
void WriteBody(WireWriter& out, int texts, unsigned units, bool keep)
{
    out.I32(0x12345678);
    for (int i = 0; i < texts; ++i)
    {
        Variant text(std::wstring(units, static_cast<wchar_t>(L'a' + i)));
        if (keep)
        {
            ASSERT_EQ(out.Keep(text), S_OK);
            EXPECT_EQ(text.vt, VT_EMPTY) << "a long text was copied, not kept";
        }
        else
        {
            ASSERT_EQ(out.Value(text), S_OK);
        }
    }
    out.U8(0x5A);
}

// What a frame's body is, built the plain way.
std::string PlainBody(int texts, unsigned units)
{
    WireWriter out;
    WriteBody(out, texts, units, false);
    return out.Finish(FrameType::Reply).substr(kFrameHeader);
}

// Sends the frames on a thread of their own (they may be longer than the sockets hold).
std::thread SendAllOf(const Socket& socket, std::vector<WireFrame>& frames)
{
    return std::thread(
        [&socket, &frames]
        {
            for (const WireFrame& frame : frames)
            {
                uint64_t sent = 0;
                EXPECT_EQ(SendFrameSteadily(socket, frame, &sent, 5s), IoResult::Done);
                EXPECT_EQ(sent, frame.WireSize());
            }
        });
}

TEST(WireFrame, ABodyLongerThanAFrameArrivesWholeFromItsPieces)
{
    struct Case
    {
        const char* what;
        int texts;
        unsigned units;
        uint64_t maxBody; // 0: one byte less than the body
        uint32_t piece;
    };
    const Case cases[] = {
        {"within a frame", 2, 40000, kMaxFrameBody, kLongPiece},
        {"one byte past a frame", 1, 40000, 0, 4096},
        {"pieces that cut every text", 3, 33000, 1000, 7777},
        {"a last piece shorter than the others", 1, 32768, 1000, 65535},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SocketPair pair;
        const std::string plain = PlainBody(c.texts, c.units);
        const uint64_t maxBody = c.maxBody != 0 ? c.maxBody : plain.size() - 1;
        WireWriter out;
        WriteBody(out, c.texts, c.units, true);
        std::vector<WireFrame> frames;
        frames.push_back(out.FinishFrame(FrameType::Reply, maxBody, c.piece));
        if (plain.size() <= maxBody)
        {
            WireWriter copied;
            WriteBody(copied, c.texts, c.units, false);
            EXPECT_EQ(frames[0].Flatten(), copied.Finish(FrameType::Reply))
                << "a frame within the bound changed";
        }
        std::thread sender = SendAllOf(pair.writer, frames);
        FrameType type{};
        std::string body;
        uint64_t size = 0;
        EXPECT_EQ(ReadAnswer(pair.reader, After(5s), 5s, &type, &body, plain.size(), &size), FrameStatus::Ok);
        sender.join();
        EXPECT_EQ(type, FrameType::Reply);
        EXPECT_EQ(size, plain.size());
        EXPECT_TRUE(body == plain) << "the body came back different";
    }
}

TEST(WireFrame, AnAnswerLongerThanTheReaderAcceptsIsReadPastAndTheNextOneArrives)
{
    for (const uint64_t maxBody : {uint64_t{kMaxFrameBody}, uint64_t{20000}})
    {
        SCOPED_TRACE(maxBody == kMaxFrameBody ? "one frame" : "in pieces");
        SocketPair pair;
        std::vector<WireFrame> frames;
        WireWriter large;
        WriteBody(large, 2, 40000, true);
        frames.push_back(large.FinishFrame(FrameType::Reply, maxBody, 3000));
        WireWriter small;
        small.U32(7);
        frames.push_back(small.FinishFrame(FrameType::Created, maxBody, 3000));
        std::thread sender = SendAllOf(pair.writer, frames);

        FrameType type{};
        std::string body;
        uint64_t size = 0;
        EXPECT_EQ(ReadAnswer(pair.reader, After(5s), 5s, &type, &body, 100000, &size), FrameStatus::Skipped);
        EXPECT_EQ(size, PlainBody(2, 40000).size());
        EXPECT_EQ(ReadAnswer(pair.reader, After(5s), 5s, &type, &body, 100000, &size), FrameStatus::Ok);
        EXPECT_EQ(type, FrameType::Created);
        EXPECT_EQ(body, std::string("\x07\0\0\0", 4));
        sender.join();
    }
}

TEST(WireFrame, PiecesThatDoNotAddUpAreRefused)
{
    // A Long frame announcing 10 bytes, then a piece of 11.
    std::string bytes("\x09\0\0\0", 4);
    bytes += static_cast<char>(FrameType::Long);
    bytes += static_cast<char>(FrameType::Reply);
    bytes += std::string("\x0A\0\0\0\0\0\0\0", 8);
    bytes += std::string("\x0B\0\0\0", 4);
    bytes += static_cast<char>(FrameType::More);
    bytes += std::string(11, 'x');
    SocketPair pair;
    ASSERT_EQ(SendAll(pair.writer, bytes.data(), bytes.size(), After(1s)), IoResult::Done);
    FrameType type{};
    std::string body;
    uint64_t size = 0;
    EXPECT_EQ(ReadAnswer(pair.reader, After(1s), 1s, &type, &body, 1000, &size), FrameStatus::Failed);
}

} // namespace
