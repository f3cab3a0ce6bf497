#pragma once
// An environment variable set for the scope, and what it was put back after it.
#include <cstdlib>
#include <optional>
#include <string>

class ScopedEnvironment
{
public:
    ScopedEnvironment(const char* prmName, const char* prmValue) : name_(prmName)
    {
        if (const char* previous = std::getenv(prmName))
        {
            previous_ = previous;
        }
        setenv(prmName, prmValue, 1);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment()
    {
        if (previous_)
        {
            setenv(name_, previous_->c_str(), 1);
        }
        else
        {
            unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> previous_;
};
