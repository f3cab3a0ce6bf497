#pragma once
// A wide text stream over a file, written as UTF-8, numbers in the "C" locale.
#include "halcyn/HCString.h"

#include <cstdio>
#include <ostream>
#include <streambuf>

class HCFileStreamBuf : public std::wstreambuf
{
public:
    ~HCFileStreamBuf() override { close(); }
    bool open(const HCString& prmPath, bool prmAppend);
    bool adopt(int prmFd);
    bool is_open() const { return file_ != nullptr; }
    bool close();

protected:
    int_type overflow(int_type prmChar) override;
    std::streamsize xsputn(const wchar_t* prmText, std::streamsize prmCount) override;
    int sync() override;

private:
    bool Flush();
    std::FILE* file_ = nullptr;
    std::wstring pending_;
};

class HCFileStream : public std::wostream
{
public:
    HCFileStream();
    explicit HCFileStream(const HCString& prmPath, bool prmAppend = false);
    bool Open(const HCString& prmPath, bool prmAppend = false);
    // Writes on a file the caller opened for writing (and checked); the stream closes it. False, the
    // descriptor closed, when it cannot.
    bool Adopt(int prmFd);
    bool IsOpen() const { return buffer_.is_open(); }
    // False when anything written was lost.
    bool Close();

private:
    HCFileStreamBuf buffer_;
};
