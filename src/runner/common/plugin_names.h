#pragma once

// The native plug-ins of the programs, in the order in which they are registered.

#include <array>
#include <string_view>

namespace runner {

inline constexpr std::string_view kIncomingLinksPlugin = "velloran.incoming_links";
inline constexpr std::string_view kConnectivityPlugin = "velloran.connectivity";
inline constexpr std::string_view kModelBridgePlugin = "velloran.model_bridge";
inline constexpr std::string_view kSpeechToTextPlugin = "velloran.speech_to_text";
inline constexpr std::string_view kUrlLauncherPlugin = "velloran.url_launcher";
inline constexpr std::string_view kShareSheetPlugin = "velloran.share_sheet";

inline constexpr std::array<std::string_view, 6> kPluginNames{
    kIncomingLinksPlugin, kConnectivityPlugin, kModelBridgePlugin,
    kSpeechToTextPlugin,  kUrlLauncherPlugin,  kShareSheetPlugin};

} // namespace runner
