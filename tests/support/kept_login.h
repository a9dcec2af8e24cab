#pragma once

#include "support/test_support.h"

#include <QString>

/// Keeps the login cookie `session` in `store` as the client keeps its jar there: the client's next
/// read of the jar (at start, or after WpApiServiceTesting::resetJar) signs in with it.
void keepLoginCookie(MemorySecureStore &store, const QString &session);
