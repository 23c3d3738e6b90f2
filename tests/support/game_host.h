// A FakeHost that answers every host method the game calls, with the exact
// names and JNI signatures the Java host activity declares. Tests that want a
// method missing call host.undefine("name") afterwards.
#pragma once

#include "engine/host_link.h"

// Installs a fresh FakeHost (eng::installFakeHost) and defines every method;
// "isConnected" answers `online`.
eng::FakeHost& installGameHost(bool online = true);

namespace eng::test {
using ::installGameHost;
}  // namespace eng::test
