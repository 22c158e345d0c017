#pragma once
// The preference keys: the game's save format. Every persistent fact is one entry, written at
// the moment it changes. Composed keys are a designer-set stem followed by a fixed suffix
// (or a fixed prefix followed by the stem), with no separator.
namespace sf::game::PrefKeys {

inline constexpr const char* Score = "Score";                  // int: the wallet balance
inline constexpr const char* Level = "Level";                  // int: level counter, 2 on a new device
inline constexpr const char* LoopCount = "LoopCount";          // int: times the level list wrapped
inline constexpr const char* Sound = "Sound";                  // int: 1 on, 0 off
inline constexpr const char* Vibration = "Vibration";          // int: 1 on, 0 off
inline constexpr const char* baslangicpara = "baslangicpara";  // presence: starting money granted
inline constexpr const char* speedUpgrade = "speedUpgrade";    // float: speed bonus of the player;
                                                               // + machine name: last speed level + 0.5
inline constexpr const char* upgradeSpeed = "upgradeSpeed";    // float: character speed level
inline constexpr const char* maxCollectedLevel = "maxCollectedLevel";  // int: capacity level (the
                                                                       // character's, or + machine name)
inline constexpr const char* maxCollected = "maxCollected";    // int: extra carry capacity;
                                                               // + machine name: +2 per level
inline constexpr const char* PaletSistemi = "PaletSistemi";    // presence: carry pallet owned
inline constexpr const char* mfbSuffix = "mfb";                // zone saveName + "mfb": remaining price
inline constexpr const char* maxCollectedAI = "maxCollectedAI";  // int: workers' extra capacity
inline constexpr const char* upgSpeed = "upgSpeed";            // "upgSpeed" + machine name: float level
inline constexpr const char* wash = "wash";                    // int: 1 after each washed product
inline constexpr const char* ilkalan = "ilkalan";              // presence: first purchase done
inline constexpr const char* moneyold = "moneyold";            // presence: first money cut shown
inline constexpr const char* firstcustomer = "firstcustomer";  // presence: sellers arrive regularly
inline constexpr const char* PrizeSpriteOrder = "PrizeSpriteOrder";            // int
inline constexpr const char* PrizeSpritePercentage = "PrizeSpritePercentage";  // float
inline constexpr const char* PrizeSpriteClaim = "PrizeSpriteClaim";  // int: won prize's index + 1 until paid, else 0

}  // namespace sf::game::PrefKeys
