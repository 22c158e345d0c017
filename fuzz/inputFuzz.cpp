// Fuzzes the input-script parser: any text gives a script or one ContentError.
#include <cstdint>
#include <string>

#include "platform/content/ContentError.h"
#include "platform/sim/InputScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        sf::InputScript::parse(std::string(reinterpret_cast<const char*>(data), size), "input.json");
    } catch (const sf::ContentError&) {
    }
    return 0;
}
