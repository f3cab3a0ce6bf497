/*
 * Serves a test agent over a local socket in a private runtime folder: it accepts only connections
 * from the same user, gathers each connection's bytes in a buffer and cuts them into request
 * frames. Each frame is answered through Answer, either by the handler given to the constructor
 * or, for the platform requests, by listing windows, photographing, queueing input, hit testing or
 * choosing a menu item. Requests other than input are held while earlier input is unsettled, and
 * come back through the input's OnIdle hook or a retry posted during a server call's wait. Each
 * reply carries the request's number.
 */
#include "vcl/forms/TAgentChannel.h"

#include "com/PlandeckHome.h"
#include "vcl/controls/QtControls.h"
#include "vcl/controls/TWinControl.h"
#include "vcl/forms/AgentProtocol.h"
#include "vcl/forms/AgentWindowList.h"
#include "vcl/forms/TAgentInput.h"
#include "vcl/forms/TApplication.h"
#include "vcl/rtl/NumberText.h"
#include "vcl/rtl/SysExceptions.h"

#include <QByteArray>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPixmap>
#include <QPointer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace AgentProtocol;

namespace
{
// A folder of this user with no rights for others; made when missing.
void EnsurePrivateFolder(const std::string& prmPath)
{
    // mkdir fails with EEXIST for a folder already there, which is then checked like a new one.
    if (mkdir(prmPath.c_str(), 0700) != 0 && errno != EEXIST)
    {
        throw EInOutError(L"Cannot create the folder " + Utf8ToString(prmPath), errno);
    }
    struct stat info
    {
    };
    // lstat does not follow a symbolic link, so a link in the folder's place fails the directory
    // test; a folder owned by another user fails too.
    if (lstat(prmPath.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid())
    {
        throw EInOutError(L"The folder " + Utf8ToString(prmPath) + L" is not the user's own", EACCES);
    }
    // Group or other bits on an existing folder of ours are stripped rather than refused.
    if ((info.st_mode & 077) != 0 && chmod(prmPath.c_str(), 0700) != 0)
    {
        throw EInOutError(L"Cannot restrict the folder " + Utf8ToString(prmPath), errno);
    }
}

bool PeerIsThisUser(const QLocalSocket& prmSocket)
{
    struct ucred peer
    {
    };
    socklen_t length = sizeof peer;
    // SO_PEERCRED gives the credentials of the process at the other end; a failed query counts as
    // another user.
    return getsockopt(static_cast<int>(prmSocket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer,
                      &length) == 0 &&
           peer.uid == getuid();
}

int Grab(TWinControl* prmControl, const String& prmName, String& prmAnswer)
{
    // Returns 1 with the full path written, or 0 with a reason; the EInOutError OutputFile may
    // throw is turned into such a reason below.
    if (prmControl == nullptr || ControlWidget(*prmControl) == nullptr)
    {
        prmAnswer = L"No window to photograph";
        return 0;
    }
    // A refused name or a failed write answers 0 with the reason: the tool is told, no box waits
    // for a user who is not there.
    if (!IsPlainFileName(StringToUtf8(prmName)))
    {
        prmAnswer = L"Not a plain file name: " + prmName;
        return 0;
    }
    std::string path;
    try
    {
        path = TAgentChannel::OutputFile(prmName);
    }
    catch (const EInOutError& error)
    {
        prmAnswer = error.Message();
        return 0;
    }
    // grab renders the widget and its children into a pixmap, saved as PNG whatever the name's
    // extension.
    if (!ControlWidget(*prmControl)->grab().save(QString::fromStdString(path), "PNG"))
    {
        prmAnswer = L"Cannot write " + Utf8ToString(path);
        return 0;
    }
    prmAnswer = Utf8ToString(path);
    return 1;
}

void AppendUInt32(QByteArray& prmBytes, std::uint32_t prmValue)
{
    // Writes the four bytes in the host's own order, the same order in which Serve reads the
    // request fields with memcpy.
    prmBytes.append(reinterpret_cast<const char*>(&prmValue), sizeof prmValue);
}
} // namespace

// State of one channel behind TAgentChannel; the Qt connections it makes capture this object, and
// the unique_ptr keeps it at one address for the channel's life.
struct TAgentChannelImpl
{
    TAgentChannel::THandler Handler;
    QLocalServer Server;
    std::string Path;
    TAgentInput Input;

    TAgentChannelImpl()
    {
        // Requests held back behind input go on once the input has settled.
        Input.OnIdle = [this]
        {
            // Queued, so the held requests are served from the event loop after TAgentInput's own
            // callback has returned, not inside it.
            QMetaObject::invokeMethod(
                &Server, [this] { ServeWaiting(); }, Qt::QueuedConnection);
        };
    }

    void Accept()
    {
        while (QLocalSocket* socket = Server.nextPendingConnection())
        {
            // The buffer goes with the socket; deleteLater, because the socket is still emitting
            // the signal that runs this.
            QObject::connect(socket, &QLocalSocket::disconnected, socket,
                             [this, socket]
                             {
                                 buffers_.erase(socket);
                                 socket->deleteLater();
                             });
            if (!PeerIsThisUser(*socket))
            {
                socket->abort();
                continue;
            }
            QObject::connect(socket, &QLocalSocket::readyRead, socket,
                             [this, socket]
                             {
                                 // readAll may bring part of a frame or several frames; Serve
                                 // answers what is complete and leaves the rest for the next read.
                                 buffers_[socket].append(socket->readAll());
                                 Serve(socket);
                             });
        }
    }

    // Answers every complete frame that has arrived. Input is queued at once; any other request
    // waits until the input before it is settled (TAgentInput): handled, with the server calls it
    // made and what it posted done, so that it sees what the input did. A
    // request may run a nested event loop (a submenu opening), so the buffer is looked up afresh
    // for every frame.
    void Serve(QLocalSocket* prmSocket)
    {
        // Set before the loop: Answer can run a nested event loop in which the peer disconnects
        // and the socket is deleted.
        const QPointer<QLocalSocket> alive(prmSocket);
        for (;;)
        {
            auto found = buffers_.find(prmSocket);
            if (!alive || found == buffers_.end())
            {
                return;
            }
            QByteArray& pending = found->second;
            // An incomplete frame stays in the buffer untouched until more bytes arrive; the fixed
            // part holds the message at byte 0, the request number at 4, wparam at 8 and lparam at
            // 16.
            if (static_cast<std::size_t>(pending.size()) < RequestFrameSize)
            {
                return;
            }
            std::uint32_t message = 0;
            std::uint32_t number = 0;
            std::int64_t wparam = 0;
            std::int64_t lparam = 0;
            std::memcpy(&message, pending.constData(), 4);
            std::memcpy(&number, pending.constData() + 4, 4);
            std::memcpy(&wparam, pending.constData() + 8, 8);
            std::memcpy(&lparam, pending.constData() + 16, 8);
            // A held request ends the loop with its frame still in the buffer, so it and every
            // frame behind it keep their order.
            if (message != MsgInput && !Input.Settled() && !AnsweredDuringWait(message, wparam))
            {
                if (TAgentChannel::HeldHookForTesting())
                {
                    TAgentChannel::HeldHookForTesting()();
                }
                ServeAfterWait();
                return;
            }
            std::size_t used = RequestFrameSize;
            std::string text;
            if (IsPlatformRequest(message))
            {
                if (static_cast<std::size_t>(pending.size()) < used + 4)
                {
                    return;
                }
                std::uint32_t length = 0;
                std::memcpy(&length, pending.constData() + used, 4);
                // A length over MaxText ends the connection instead of waiting for that many
                // bytes.
                if (length > MaxText)
                {
                    prmSocket->abort();
                    return;
                }
                if (static_cast<std::size_t>(pending.size()) < used + 4 + length)
                {
                    return;
                }
                text.assign(pending.constData() + used + 4, length);
                used += 4 + length;
            }
            // The frame leaves the buffer before it is answered, so a nested Serve during Answer
            // cannot answer it a second time.
            pending.remove(0, static_cast<qsizetype>(used));
            const QByteArray reply = Answer(message, number, wparam, lparam, text);
            // The socket may have gone during Answer; the reply is then dropped.
            if (!alive)
            {
                return;
            }
            prmSocket->write(reply);
            prmSocket->flush();
        }
    }

    // While a server call's wait shows its window, the list and the requests to that window are
    // answered at once, as the user sees and uses it; the others still wait for the input's work.
    static bool AnsweredDuringWait(std::uint32_t prmMessage, std::int64_t prmWParam)
    {
        // With no wait window showing, every held request stays held.
        const QWidget* form = Application != nullptr ? Application->ShowingWaitForm() : nullptr;
        if (form == nullptr)
        {
            return false;
        }
        if (prmMessage == MsgList)
        {
            return true;
        }
        // Zero, negatives and values past INT32_MAX find no control and are not let through.
        const TWinControl* control =
            prmWParam > 0 && prmWParam <= INT32_MAX ? FindControl(static_cast<int>(prmWParam)) : nullptr;
        const QWidget* widget = control != nullptr ? ControlWidget(*control) : nullptr;
        // Example: while the wait window shows, a request naming a control on that window is
        // answered; one naming a control of the main form still waits.
        return widget != nullptr && widget->window() == form;
    }

    // A request held while a server call's wait is under way (a window that waits for the user
    // polls the server now and then) is looked at again once the wait is over: nothing else may
    // happen that tells when.
    void ServeAfterWait()
    {
        // Outside a wait nothing is posted here and the input's OnIdle brings the request back;
        // retryPosted_ keeps at most one retry pending however many frames are held.
        if (Application == nullptr || !Application->Waiting() || retryPosted_)
        {
            return;
        }
        retryPosted_ = true;
        Application->Post(
            [this, alive = std::weak_ptr<bool>(alive_)]
            {
                // alive_ goes with this object, so a retry posted before the channel was dropped
                // does nothing.
                if (alive.expired())
                {
                    return;
                }
                retryPosted_ = false;
                ServeWaiting();
            });
    }

    void ServeWaiting()
    {
        // Sockets are gathered first because serving one can erase entries of buffers_ (a
        // disconnect in a nested loop) while the map is walked; QPointer skips sockets deleted
        // meanwhile.
        std::vector<QPointer<QLocalSocket>> waiting;
        for (const auto& [socket, pending] : buffers_)
        {
            if (!pending.isEmpty())
            {
                waiting.emplace_back(const_cast<QLocalSocket*>(socket));
            }
        }
        for (const QPointer<QLocalSocket>& socket : waiting)
        {
            if (socket)
            {
                Serve(socket);
            }
        }
    }

    QByteArray Answer(std::uint32_t prmMessage, std::uint32_t prmNumber, std::int64_t prmWParam,
                      std::int64_t prmLParam, const std::string& prmText)
    {
        std::int32_t result = 0;
        String answer;
        // Captures by reference and reads result and answer after Dispatch returns, so the
        // request's work is finished before the reply is built.
        Application->Dispatch(
            [&]
            {
                // Requests that are not the platform's own go to the constructor's handler and
                // answer with its result alone, without text.
                if (!IsPlatformRequest(prmMessage))
                {
                    result = Handler(prmMessage, prmWParam, prmLParam);
                    return;
                }
                TWinControl* control = prmWParam > 0 && prmWParam <= INT32_MAX
                                           ? FindControl(static_cast<int>(prmWParam))
                                           : nullptr;
                // A menu choice with wparam 0 and the list need no control; any other request
                // naming an unknown handle answers 0 with a reason.
                const bool known =
                    control != nullptr || (prmMessage == MsgMenu && prmWParam == 0) || prmMessage == MsgList;
                if (!known)
                {
                    answer = L"No control of the handle " + IntToStr(prmWParam);
                    return;
                }
                switch (prmMessage)
                {
                case MsgList:
                    answer = AgentWindowList();
                    result = 1;
                    break;
                case MsgGrab:
                    result = Grab(control, Utf8ToString(prmText), answer);
                    break;
                case MsgInput:
                    result =
                        Input.Queue(*control, InputPointX(prmLParam), InputPointY(prmLParam), prmText, answer)
                            ? 1
                            : 0;
                    break;
                case MsgHitTest:
                    result =
                        TAgentInput::Reaches(*control, InputPointX(prmLParam), InputPointY(prmLParam), answer)
                            ? 1
                            : 0;
                    break;
                case MsgMenu:
                    result = Input.ChooseMenuItem(control, Utf8ToString(prmText), answer) ? 1 : 0;
                    break;
                default:
                    answer = L"Not a request of the agent";
                    break;
                }
            });
        QByteArray bytes;
        // Reply: the request's number and the int32 result, then, for platform requests, the
        // answer's UTF-8 byte length and bytes.
        AppendUInt32(bytes, prmNumber);
        bytes.append(reinterpret_cast<const char*>(&result), sizeof result);
        if (IsPlatformRequest(prmMessage))
        {
            const std::string utf8 = StringToUtf8(answer);
            AppendUInt32(bytes, static_cast<std::uint32_t>(utf8.size()));
            bytes.append(utf8.data(), static_cast<qsizetype>(utf8.size()));
        }
        return bytes;
    }

private:
    // Keyed by socket: each connection's bytes not yet consumed as whole frames.
    std::map<const QLocalSocket*, QByteArray> buffers_;
    bool retryPosted_ = false;
    // Goes with the object: a look posted through the application after it is dropped.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

TAgentChannel::TAgentChannel(const String& prmName, THandler prmHandler)
    : impl_(std::make_unique<TAgentChannelImpl>())
{
    impl_->Handler = std::move(prmHandler);
    const std::string home = EnsurePlandeckHome();
    const std::string folder = RuntimeFolder(home);
    EnsurePrivateFolder(folder);
    impl_->Path = folder + "/" + StringToUtf8(prmName);
    // Clears any socket file already at this path, on which listen would otherwise fail.
    QLocalServer::removeServer(QString::fromStdString(impl_->Path));
    impl_->Server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!impl_->Server.listen(QString::fromStdString(impl_->Path)))
    {
        throw EInOutError(L"The test agent cannot listen at " + Utf8ToString(impl_->Path) + L": " +
                              impl_->Server.errorString().toStdWString(),
                          EIO);
    }
    // Narrows the socket file to the owner's read and write, on top of UserAccessOption and the
    // private folder.
    chmod(impl_->Path.c_str(), 0600);
    TAgentChannelImpl* impl = impl_.get();
    // The server is the connection's context, so the raw impl pointer is not used after the server
    // inside it is gone.
    QObject::connect(&impl_->Server, &QLocalServer::newConnection, &impl_->Server,
                     [impl] { impl->Accept(); });
}

TAgentChannel::~TAgentChannel()
{
    // Connections go first and quietly: their handlers use the state that goes with the channel.
    for (QLocalSocket* socket : impl_->Server.findChildren<QLocalSocket*>())
    {
        socket->disconnect();
        delete socket;
    }
    // Stops listening; the unlink then takes the socket file out of the runtime folder.
    impl_->Server.close();
    ::unlink(impl_->Path.c_str());
}

std::function<void()>& TAgentChannel::HeldHookForTesting()
{
    // Empty unless a test sets it; Serve calls it each time a request is held.
    static std::function<void()> hook;
    return hook;
}

std::string TAgentChannel::Path() const
{
    return impl_->Path;
}

std::string TAgentChannel::OutputFolder()
{
    // Grabbed files go to the testagent folder under the home, checked private on every call.
    const std::string folder = EnsurePlandeckHome() + "/testagent";
    EnsurePrivateFolder(folder);
    return folder;
}

std::string TAgentChannel::OutputFile(const String& prmName)
{
    const std::string name = StringToUtf8(prmName);
    // A refused name throws EInOutError with EINVAL before any folder is made.
    if (!IsPlainFileName(name))
    {
        throw EInOutError(L"Not a plain file name: " + prmName, EINVAL);
    }
    return OutputFolder() + "/" + name;
}
