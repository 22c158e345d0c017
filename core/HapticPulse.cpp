/*
 * Decides whether vibration is on, then hands the pulse to the runtime's Haptics.
 */
#include "core/HapticPulse.h"

#include "core/PrefKeys.h"
#include "core/UIManager.h"
#include "platform/services/Haptics.h"
#include "platform/store/PreferenceStore.h"

namespace sf::game {

bool HapticPulse(Runtime& rt, int milliseconds) {
    bool on = true;
    if (Managers::UIManager* ui = Managers::UIManager::Instance.get()) {
        on = ui->isVibrationEnabled;
    } else if (PreferenceStore* p = rt.prefs(); p && p->hasKey(PrefKeys::Vibration)) {
        // Only a saved 1 counts as on; 0 or 2 both suppress the pulse.
        on = p->getInt(PrefKeys::Vibration) == 1;
    }
    if (!on) return false;
    return Haptics::of(rt).pulse(milliseconds);
}

}  // namespace sf::game
