#pragma once
// Tags of scene objects and names of animator parameters shared by the whole game.
namespace sf::game {

struct TagManager {
    static constexpr const char* WALKING_BOOL_ANIM = "isWalking";
    static constexpr const char* PLAYER_TAG = "Player";
    static constexpr const char* AI_TAG = "ai";
    static constexpr const char* CUSTOMER_TAG = "customer";
    static constexpr const char* ANIM_SPEED_FLOAT = "anim_speed";
    static constexpr const char* IS_SPECIAL_BOOL_ANIM = "isSpecial";
    static constexpr const char* RUNNING_BOOL_ANIM = "isRunning";
    static constexpr const char* KAZMA_BOOL_ANIM = "kazmaAnim";
    static constexpr const char* NON_CONVERTABLE = "nonconvertable";
    static constexpr const char* CONVERTABLE = "convertable";
    static constexpr const char* CLEAN = "clean";
    static constexpr const char* DIRTY = "dirty";
};

}  // namespace sf::game
