#pragma once
// An object with a thread of its own: derive, implement Run, call Start and Join.
#include "halcyn/HCThread.h"

class HCThreadObject
{
public:
    HCThreadObject();
    virtual ~HCThreadObject() = default;
    HCThreadObject(const HCThreadObject&) = delete;
    HCThreadObject& operator=(const HCThreadObject&) = delete;

    bool Start() { return thread_.Start(); }
    // A derived class joins in its own destructor, before its members go.
    void Join() { thread_.Join(); }
    bool IsRunning() const { return thread_.IsRunning(); }

protected:
    virtual void Run() = 0;

private:
    void Body() { Run(); }
    HCThread thread_;
};
