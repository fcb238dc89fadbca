#pragma once
// Texts the single-day report window's source files share.

namespace tvx::app {

inline constexpr const char* kMsgUnableToLoad = "Unable to load data from ";
inline constexpr const char* kStatusFile = "File: ";
inline constexpr const char* kStatusFileRefreshed = "File Refreshed: ";

} // namespace tvx::app
