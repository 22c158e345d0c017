#pragma once
// Counts every operator new of this program (the replacement lives in its own translation
// unit, so the compiler cannot pair its calls with the C allocator's across inlining).
namespace sf::test {
long allocationCount();
}
