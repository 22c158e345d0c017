#pragma once
// Registers the demo components with the reflection registry (call before content names
// them): DemoWalker, DemoJumper, DemoNavigator, DemoEventSink, DemoZoneTint.
namespace sf {
void registerDemoTypes();
}  // namespace sf
