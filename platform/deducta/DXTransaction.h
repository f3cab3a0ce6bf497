#pragma once
// The calling thread's engine. When the thread has none, one is attached (with a stack bounded at
// 64 MB) and destroyed with the transaction, once the values it made are collected; a thread that
// has one keeps it. Goals, loads and registrations of a thread run in it.
class DXTransaction
{
public:
    DXTransaction();
    ~DXTransaction();
    DXTransaction(const DXTransaction&) = delete;
    DXTransaction& operator=(const DXTransaction&) = delete;

    // False when the runtime could not give the thread an engine.
    bool IsValid() const { return valid_; }

    static constexpr unsigned long stackLimit = 64ul * 1024 * 1024;

private:
    bool valid_ = false;
    bool attached_ = false;
};
