#include "vcl/forms/TAgentChannel.h"

#include "com/PlandeckHome.h"
#include "vcl/controls/QtControls.h"
#include "vcl/controls/TWinControl.h"
#include "vcl/forms/AgentProtocol.h"
#include "vcl/forms/TApplication.h"
#include "vcl/rtl/NumberText.h"
#include "vcl/rtl/SysExceptions.h"

#include <QApplication>
#include <QByteArray>
#include <QKeyEvent>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMouseEvent>
#include <QPixmap>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <map>
#include <vector>

using namespace AgentProtocol;

namespace
{
// A folder of this user with no rights for others; made when missing.
void EnsurePrivateFolder(const std::string& prmPath)
{
    if (mkdir(prmPath.c_str(), 0700) != 0 && errno != EEXIST)
    {
        throw EInOutError(L"Cannot create the folder " + Utf8ToString(prmPath), errno);
    }
    struct stat info{};
    if (lstat(prmPath.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid())
    {
        throw EInOutError(L"The folder " + Utf8ToString(prmPath) + L" is not the user's own", EACCES);
    }
    if ((info.st_mode & 077) != 0 && chmod(prmPath.c_str(), 0700) != 0)
    {
        throw EInOutError(L"Cannot restrict the folder " + Utf8ToString(prmPath), errno);
    }
}

bool PeerIsThisUser(const QLocalSocket& prmSocket)
{
    struct ucred peer{};
    socklen_t length = sizeof peer;
    return getsockopt(static_cast<int>(prmSocket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 &&
           peer.uid == getuid();
}

String OneLine(String prmText)
{
    std::replace_if(prmText.begin(), prmText.end(), [](wchar_t ch) { return ch == L'\t' || ch == L'\r' || ch == L'\n'; },
                    L' ');
    return prmText;
}

void ListControl(const TWinControl& prmControl, int prmParent, String& prmText)
{
    prmText += IntToStr(prmControl.Handle()) + L"\t" + IntToStr(prmParent) + L"\t" + prmControl.ClassName() + L"\t" +
               OneLine(prmControl.Name()) + L"\t" + OneLine(prmControl.Caption()) + L"\t" +
               (prmControl.Visible() ? L"1" : L"0") + L"\n";
    for (int i = 0; i < prmControl.ControlCount(); ++i)
    {
        if (const auto* child = dynamic_cast<const TWinControl*>(prmControl.Controls(i)))
        {
            ListControl(*child, prmControl.Handle(), prmText);
        }
    }
}

String ListWindows()
{
    std::vector<const TWinControl*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets())
    {
        const auto* control = dynamic_cast<const TWinControl*>(ControlFromWidget(widget));
        if (control != nullptr && ControlWidget(*control) == widget)
        {
            windows.push_back(control);
        }
    }
    std::sort(windows.begin(), windows.end(), [](auto* a, auto* b) { return a->Handle() < b->Handle(); });
    String text;
    for (const TWinControl* window : windows)
    {
        ListControl(*window, 0, text);
    }
    return text;
}

// The widget that takes a control's input: a form's client area, else the control's own widget.
QWidget* InputWidget(const TWinControl& prmControl)
{
    QWidget* container = prmControl.Impl().Container;
    return container != nullptr ? container : ControlWidget(prmControl);
}

int PostInput(TWinControl* prmControl, std::int64_t prmPoint, const std::string& prmEvent)
{
    QWidget* widget = prmControl != nullptr ? InputWidget(*prmControl) : nullptr;
    if (widget == nullptr)
    {
        return 0;
    }
    if (prmEvent.rfind("key ", 0) == 0)
    {
        const int key = QtKeyFromVirtualKey(static_cast<WORD>(std::atoi(prmEvent.c_str() + 4)));
        QCoreApplication::postEvent(widget, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
        QCoreApplication::postEvent(widget, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
        return 1;
    }
    struct TKind
    {
        const char* Name;
        QEvent::Type Type;
        Qt::MouseButton Button;
    };
    static const TKind kinds[] = {
        {"press", QEvent::MouseButtonPress, Qt::LeftButton},
        {"release", QEvent::MouseButtonRelease, Qt::LeftButton},
        {"dblclick", QEvent::MouseButtonDblClick, Qt::LeftButton},
        {"move", QEvent::MouseMove, Qt::NoButton},
        {"rightpress", QEvent::MouseButtonPress, Qt::RightButton},
        {"rightrelease", QEvent::MouseButtonRelease, Qt::RightButton},
    };
    for (const TKind& kind : kinds)
    {
        if (prmEvent == kind.Name)
        {
            const QPointF local(PointX(prmPoint), PointY(prmPoint));
            const QPointF global = widget->mapToGlobal(local);
            const Qt::MouseButtons held =
                kind.Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(kind.Button);
            QCoreApplication::postEvent(widget,
                                        new QMouseEvent(kind.Type, local, global, kind.Button, held, Qt::NoModifier));
            return 1;
        }
    }
    return 0;
}

int Grab(TWinControl* prmControl, const String& prmName, String& prmAnswer)
{
    if (prmControl == nullptr || ControlWidget(*prmControl) == nullptr)
    {
        return 0;
    }
    // A refused name answers 0 like a missing window: the tool is told, no box asks the user.
    if (!IsPlainFileName(StringToUtf8(prmName)))
    {
        prmAnswer = L"Not a plain file name: " + prmName;
        return 0;
    }
    const std::string path = TAgentChannel::OutputFile(prmName);
    if (!ControlWidget(*prmControl)->grab().save(QString::fromStdString(path), "PNG"))
    {
        throw EInOutError(L"Cannot write " + Utf8ToString(path), EIO);
    }
    prmAnswer = Utf8ToString(path);
    return 1;
}

void AppendUInt32(QByteArray& prmBytes, std::uint32_t prmValue)
{
    prmBytes.append(reinterpret_cast<const char*>(&prmValue), sizeof prmValue);
}
} // namespace

struct TAgentChannelImpl
{
    TAgentChannel::THandler Handler;
    QLocalServer Server;
    std::string Path;

    void Accept()
    {
        while (QLocalSocket* socket = Server.nextPendingConnection())
        {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, [this, socket] {
                buffers_.erase(socket);
                socket->deleteLater();
            });
            if (!PeerIsThisUser(*socket))
            {
                socket->abort();
                continue;
            }
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] { Serve(*socket); });
        }
    }

    // Answers every complete frame that has arrived.
    void Serve(QLocalSocket& prmSocket)
    {
        QByteArray& pending = buffers_[&prmSocket];
        pending.append(prmSocket.readAll());
        for (;;)
        {
            if (static_cast<std::size_t>(pending.size()) < RequestFrameSize)
            {
                return;
            }
            std::uint32_t message = 0;
            std::int64_t wparam = 0;
            std::int64_t lparam = 0;
            std::memcpy(&message, pending.constData(), 4);
            std::memcpy(&wparam, pending.constData() + 4, 8);
            std::memcpy(&lparam, pending.constData() + 12, 8);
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
                if (length > MaxText)
                {
                    prmSocket.abort();
                    return;
                }
                if (static_cast<std::size_t>(pending.size()) < used + 4 + length)
                {
                    return;
                }
                text.assign(pending.constData() + used + 4, length);
                used += 4 + length;
            }
            pending.remove(0, static_cast<qsizetype>(used));
            prmSocket.write(Answer(message, wparam, lparam, text));
            prmSocket.flush();
        }
    }

    QByteArray Answer(std::uint32_t prmMessage, std::int64_t prmWParam, std::int64_t prmLParam, const std::string& prmText)
    {
        std::int32_t result = 0;
        String answer;
        Application->Dispatch([&] {
            if (!IsPlatformRequest(prmMessage))
            {
                result = Handler(prmMessage, prmWParam, prmLParam);
                return;
            }
            TWinControl* control = FindControl(static_cast<int>(prmWParam));
            switch (prmMessage)
            {
            case MsgList:
                answer = ListWindows();
                result = 1;
                break;
            case MsgGrab: result = Grab(control, Utf8ToString(prmText), answer); break;
            case MsgInput: result = PostInput(control, prmLParam, prmText); break;
            default: break;
            }
        });
        QByteArray bytes(reinterpret_cast<const char*>(&result), sizeof result);
        if (IsPlatformRequest(prmMessage))
        {
            const std::string utf8 = StringToUtf8(answer);
            AppendUInt32(bytes, static_cast<std::uint32_t>(utf8.size()));
            bytes.append(utf8.data(), static_cast<qsizetype>(utf8.size()));
        }
        return bytes;
    }

private:
    std::map<const QLocalSocket*, QByteArray> buffers_;
};

TAgentChannel::TAgentChannel(const String& prmName, THandler prmHandler) : impl_(std::make_unique<TAgentChannelImpl>())
{
    impl_->Handler = std::move(prmHandler);
    const std::string home = EnsurePlandeckHome();
    const std::string folder = RuntimeFolder(home);
    EnsurePrivateFolder(folder);
    impl_->Path = folder + "/" + StringToUtf8(prmName);
    QLocalServer::removeServer(QString::fromStdString(impl_->Path));
    impl_->Server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!impl_->Server.listen(QString::fromStdString(impl_->Path)))
    {
        throw EInOutError(L"The test agent cannot listen at " + Utf8ToString(impl_->Path) + L": " +
                              impl_->Server.errorString().toStdWString(),
                          EIO);
    }
    chmod(impl_->Path.c_str(), 0600);
    TAgentChannelImpl* impl = impl_.get();
    QObject::connect(&impl_->Server, &QLocalServer::newConnection, &impl_->Server, [impl] { impl->Accept(); });
}

TAgentChannel::~TAgentChannel()
{
    // Connections go first and quietly: their handlers use the state that goes with the channel.
    for (QLocalSocket* socket : impl_->Server.findChildren<QLocalSocket*>())
    {
        socket->disconnect();
        delete socket;
    }
    impl_->Server.close();
    ::unlink(impl_->Path.c_str());
}

std::string TAgentChannel::Path() const
{
    return impl_->Path;
}

std::string TAgentChannel::OutputFolder()
{
    const std::string folder = EnsurePlandeckHome() + "/testagent";
    EnsurePrivateFolder(folder);
    return folder;
}

std::string TAgentChannel::OutputFile(const String& prmName)
{
    const std::string name = StringToUtf8(prmName);
    if (!IsPlainFileName(name))
    {
        throw EInOutError(L"Not a plain file name: " + prmName, EINVAL);
    }
    return OutputFolder() + "/" + name;
}
