#pragma once
// A lock its owner may take again, as the platform's critical sections allow.
#include <mutex>

class HCCriticalSection
{
public:
    void Enter() { mutex_.lock(); }
    bool TryEnter() { return mutex_.try_lock(); }
    void Leave() { mutex_.unlock(); }

    // Holds the section for the life of a scope.
    class Lock
    {
    public:
        explicit Lock(HCCriticalSection& prmSection) : section_(prmSection) { section_.Enter(); }
        ~Lock() { section_.Leave(); }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        HCCriticalSection& section_;
    };

private:
    std::recursive_mutex mutex_;
};
