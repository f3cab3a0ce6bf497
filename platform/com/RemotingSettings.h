#pragma once

// The bounds of every wait of the remoting layer and the address a server listens on. The defaults
// suit a plant's network; tests shorten them.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

inline constexpr char kMaxAnswerSetting[] = "PLANDECK_MAX_ANSWER_MB";
uint64_t MaxAnswerFromEnvironment();

struct RemotingSettings
{
    // Connecting to a server.
    std::chrono::milliseconds connect{3000};
    // The whole handshake, from accepting a connection to its proof of the key on the server, and from
    // connecting to the server's proof on the client.
    std::chrono::milliseconds authenticate{2000};
    // Once a frame has begun, the rest of it must come within this time.
    std::chrono::milliseconds frame{10000};
    // Writing a frame (a client's, or the server's during the handshake).
    std::chrono::milliseconds send{30000};
    // A server closes a connection whose client takes nothing of an answer for this long: it has
    // stopped reading. The answers are written by a thread of the connection, so until then it holds
    // up nobody else.
    std::chrono::milliseconds take{30000};
    // What a server holds for one connection at once: the calls and releases it has read and not yet
    // run, and their bytes. Past either bound it reads nothing more from that connection until they
    // have run. A connection has one call at a time on the main thread, and its next call runs only
    // while fewer answers than these, and fewer bytes of them, wait to be taken.
    size_t queuedCalls = 32;
    size_t queuedBytes = 16u << 20;
    // What all connections of a server hold together of the calls they are reading and have read
    // and not yet run, counted by the whole length each frame announces: a frame is read only once
    // that fits, and until calls have run and given their bytes back no connection reads further.
    // Frames over 64 KiB share the bound less a reserve kept for short ones; a frame that fits in
    // neither is read alone, so a call longer than the bound is served too (ReadAllowance).
    size_t heldBytes = 256u << 20;
    // A client's wait for the answer of one call.
    std::chrono::milliseconds call{std::chrono::minutes(10)};
    // The longest answer body a client accepts; a longer one is read past and its call fails with
    // E_OUTOFMEMORY and a text that names its size and this setting. Set by the environment
    // variable kMaxAnswerSetting in MiB, from 1 to 4096; by default, and for any other value (which is
    // logged), as much as the longest text holds.
    uint64_t maxAnswer = MaxAnswerFromEnvironment();
    // Starting a local server until its class object answers.
    std::chrono::milliseconds start{15000};
    // A server logs the connections it refuses before authentication at most once in this time, with
    // the number refused since its last line.
    std::chrono::milliseconds refusalLog{10000};
    // A client whose connection has carried nothing for this long between calls tells the server it
    // is still there (0: never).
    std::chrono::milliseconds heartbeat{30000};
    // A server closes an authenticated connection that has carried nothing for this long while no
    // call of it runs: its peer is gone (switched off, cut off, stopped), and what it held is
    // released. Longer than any client's heartbeat (0: no bound).
    std::chrono::milliseconds silence{120000};
    // Authenticated connections a server serves at once; a further one is refused.
    size_t maxConnections = 256;
    // Where a server listens. The loopback address keeps it on this host; a server that serves
    // other hosts sets its own.
    std::string listenAddress = "127.0.0.1";
    // For tests only, unset otherwise: run by a server on the thread that writes the first part of an
    // answer when the socket did not take all of it, before the connection's lock is taken again to
    // leave the rest to the writer. It is given a test of whether the connection's thread has ended
    // (its client hung up, and the writer was taken away to be joined), so that a test can make
    // that happen in between.
    std::function<void(const std::function<bool()>& connectionEnded)> afterFirstPart;
};

RemotingSettings GetRemotingSettings();
void SetRemotingSettings(const RemotingSettings& settings);
