#pragma once
// Counts calls to the global operator new in this test binary, so that per-frame code can be
// checked allocation-free. The replacement lives in its own translation unit so that the
// compiler never sees a new/free pair inlined together.
namespace sf::nav::test {

long allocationCount();

}  // namespace sf::nav::test
