#pragma once

// The server end of remoting for one registered class object: it listens on the class's port (classes
// of this process registered on the same port, from the same thread, share one listener),
// authenticates every connection before reading anything else from it, checks every frame in full on
// the connection's own thread, and hands each creation, call and release to the main thread's queue,
// where they run one at a time: a connection's in its arrival order, the connections' in turn. What
// of an answer the socket does not take at once is written by a writer thread of the connection
// (started with the first such answer), so a client that does not read them holds up nobody else;
// it is closed once it has taken nothing for the bound, and what the server reads ahead of a
// connection and keeps of its untaken answers is bounded (RemotingSettings), as is what all
// connections hold together of the calls they read (ReadAllowance). Creations of a class whose
// objects may be made on any thread run on the connection's own thread.
// A connection whose frame does not parse, is too large, does not finish in time or comes before
// authentication is closed and logged; nothing reaches the object and no other connection notices.
// When a connection ends, what it sent and nothing has run yet goes, and the objects it created are
// released (on the main thread).
//
// Peers that have not authenticated yet cost little and cannot crowd out clients: their handshake
// must end within its bound, no frame of theirs may be longer than the handshake's, they have a small
// pool of their own (when it is full, the oldest waiting one is dropped), and their refusals are
// logged at a bounded rate. While it listens, the server holds the serving lock of the class and its
// port (ServingLockFile), which tells clients that a server of this installation runs there.

#include "com/Guid.h"
#include "com/Unknown.h"

#include <memory>

class FileLock;

class RemoteServer
{
public:
    // Listens on the registered port of `clsid`; the calls run on `mainThread`, and so do the creations
    // unless `anyThread` says the class object may create from any thread: a creation then runs on its
    // connection's own thread, and a new client gets its object while another client's call runs.
    // RPC_S_DUPLICATE_ENDPOINT_HR when the port is taken, E_ACCESSDENIED without a usable installation key.
    static HRESULT Start(const CLSID& clsid, IUnknown* classObject, uint32_t mainThread, bool anyThread,
                         std::unique_ptr<RemoteServer>* started);
    RemoteServer(const RemoteServer&) = delete;
    RemoteServer& operator=(const RemoteServer&) = delete;
    // Stops listening and closes every connection.
    ~RemoteServer();

    struct State;

private:
    RemoteServer() = default;

    // Shared by the classes served on one port; the last one to go stops listening.
    std::shared_ptr<State> state_;
    CLSID clsid_{};
    std::unique_ptr<FileLock> serving_;
};
