/*
 * Copies share one atomic flag, so ending any copy closes them all.
 */
#include "com/ConnectionIdentity.h"

ConnectionIdentity::ConnectionIdentity() : open_(std::make_shared<std::atomic<bool>>(true)) {}

bool ConnectionIdentity::IsOpen() const
{
    return open_->load();
}

void ConnectionIdentity::End() const
{
    open_->store(false);
}
