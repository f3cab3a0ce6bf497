/*
 * Buffers wide text in memory and turns it into UTF-8 only when flushing, writing the bytes
 * through a stdio FILE. HCFileStream wraps the buffer as a std::wostream that stays bad until Open
 * or Adopt succeeds and becomes bad again on Close.
 */
#include "halcyn/HCFileStream.h"

#include "base/Utf.h"

#include <locale>
#include <unistd.h>

bool HCFileStreamBuf::open(const HCString& prmPath, bool prmAppend)
{
    close();
    file_ = std::fopen(prmPath.ToUtf8().c_str(), prmAppend ? "ab" : "wb");
    return file_ != nullptr;
}

bool HCFileStreamBuf::adopt(int prmFd)
{
    close();
    // The descriptor is opened in append mode. If that fails, it is closed here, since the caller
    // has already given it up.
    file_ = ::fdopen(prmFd, "ab");
    if (file_ == nullptr)
        ::close(prmFd);
    return file_ != nullptr;
}

bool HCFileStreamBuf::close()
{
    if (!file_)
        return true;
    bool ok = Flush();
    // fclose runs even when the flush failed, so the FILE is always released; either failure makes
    // the result false.
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    return ok;
}

bool HCFileStreamBuf::Flush()
{
    if (!file_)
        return false;
    if (!pending_.empty())
    {
        std::string bytes = WideToUtf8(pending_);
        // Cleared before the write, so text whose write fails is dropped, not retried.
        pending_.clear();
        if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size())
            return false;
    }
    return std::fflush(file_) == 0;
}

HCFileStreamBuf::int_type HCFileStreamBuf::overflow(int_type prmChar)
{
    if (!file_)
        return traits_type::eof();
    if (!traits_type::eq_int_type(prmChar, traits_type::eof()))
        pending_ += traits_type::to_char_type(prmChar);
    // Pending text is flushed once it reaches 4096 wide characters; below that it waits for sync
    // or close.
    if (pending_.size() >= 4096 && !Flush())
        return traits_type::eof();
    return traits_type::not_eof(prmChar);
}

std::streamsize HCFileStreamBuf::xsputn(const wchar_t* prmText, std::streamsize prmCount)
{
    if (!file_)
        return 0;
    pending_.append(prmText, static_cast<std::size_t>(prmCount));
    if (pending_.size() >= 4096 && !Flush())
        return 0;
    return prmCount;
}

int HCFileStreamBuf::sync()
{
    return Flush() ? 0 : -1;
}

HCFileStream::HCFileStream() : std::wostream(&buffer_)
{
    imbue(std::locale::classic());
    // Until Open or Adopt succeeds the stream is bad, so writes to an unopened stream go nowhere.
    setstate(std::ios::badbit);
}

HCFileStream::HCFileStream(const HCString& prmPath, bool prmAppend) : HCFileStream()
{
    Open(prmPath, prmAppend);
}

bool HCFileStream::Open(const HCString& prmPath, bool prmAppend)
{
    if (buffer_.open(prmPath, prmAppend))
    {
        clear();
        return true;
    }
    setstate(std::ios::badbit);
    return false;
}

bool HCFileStream::Adopt(int prmFd)
{
    if (buffer_.adopt(prmFd))
    {
        clear();
        return true;
    }
    setstate(std::ios::badbit);
    return false;
}

bool HCFileStream::Close()
{
    // Read before closing, so an earlier failed write makes Close report false even when closing
    // itself went well.
    const bool wasGood = good();
    const bool closed = buffer_.close();
    setstate(std::ios::badbit);
    return wasGood && closed;
}
