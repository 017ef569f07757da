#pragma once
// Offsets added to UserAction that every class shares.
#include <cstdint>

namespace quen::corvane {

// A confirmation check box was switched off or on.
inline constexpr std::int16_t ConfirmOff = 100;
inline constexpr std::int16_t ConfirmOn = 110;
// Sent to their user form by the OK and Cancel message buttons.
inline constexpr std::int16_t OkButton = 1000;
inline constexpr std::int16_t CancelButton = 1001;

}  // namespace quen::corvane
