#pragma once

namespace vc::test {

// A port on 127.0.0.1 where nothing listens: one the system hands out, bound and let go again.
int RefusingPort();

}  // namespace vc::test
