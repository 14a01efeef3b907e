#pragma once
// The keys of a language file, named after what each text is used for.
#include <array>

namespace corvane::presets {

struct TextKey {
  const char* section;
  const char* key;
};

namespace text_keys {

// Section APPLICATION.
inline constexpr TextKey kApplicationName{"APPLICATION", "name"};
inline constexpr TextKey kApplicationVersion{"APPLICATION", "version"};
inline constexpr TextKey kHowToUrl{"APPLICATION", "url"};

// Section JIEMIAN: window texts.
inline constexpr TextKey kHowToLinkText{"JIEMIAN", "zysybrj"};
inline constexpr TextKey kColumnPath{"JIEMIAN", "ywj"};
inline constexpr TextKey kColumnExtension{"JIEMIAN", "spgs"};
inline constexpr TextKey kColumnDuration{"JIEMIAN", "spcd"};
inline constexpr TextKey kColumnPictureSize{"JIEMIAN", "spdx"};
inline constexpr TextKey kColumnFrameRate{"JIEMIAN", "zl"};
inline constexpr TextKey kColumnStatus{"JIEMIAN", "zt"};
inline constexpr TextKey kStatusAdded{"JIEMIAN", "zb"};
inline constexpr TextKey kFilterMediaFiles{"JIEMIAN", "symtwj"};
inline constexpr TextKey kFilterAllFiles{"JIEMIAN", "sywj"};
inline constexpr TextKey kSameAsSource{"JIEMIAN", "ywjyy"};
inline constexpr TextKey kProgressCurrentFileLabel{"JIEMIAN", "dqwj"};
inline constexpr TextKey kProgressCountLabel{"JIEMIAN", "zgwj"};
inline constexpr TextKey kStopButton{"JIEMIAN", "tz"};

// Section TISHI: messages and status words.
inline constexpr TextKey kAddFailedBeforeName{"TISHI", "wj"};
inline constexpr TextKey kAddFailedAfterName{"TISHI", "wx"};
inline constexpr TextKey kEmptyListMessage{"TISHI", "qxtjsp"};
inline constexpr TextKey kFolderMissingMessage{"TISHI", "mlbcz"};
inline constexpr TextKey kProgressFileSuffix{"TISHI", "wjwc"};
inline constexpr TextKey kProgressCountBetween{"TISHI", "wjwczg"};
inline constexpr TextKey kProgressCountSuffix{"TISHI", "wj1"};
inline constexpr TextKey kStatusFailed{"TISHI", "sb"};
inline constexpr TextKey kStatusDone{"TISHI", "wc"};
inline constexpr TextKey kLastFileFailedMessage{"TISHI", "hbsb"};
inline constexpr TextKey kSettingsNotSavedMessage{"TISHI", "szbcsb"};

// Section HINT: tooltips.
inline constexpr TextKey kAddFileTooltip{"HINT", "tjspwj"};
inline constexpr TextKey kRemoveTooltip{"HINT", "sc"};
inline constexpr TextKey kStartTooltip{"HINT", "hbcygwj"};

// Every key a language file holds.
inline constexpr std::array<TextKey, 31> kAll{
    kApplicationName,     kApplicationVersion,   kHowToUrl,
    kHowToLinkText,       kColumnPath,           kColumnExtension,
    kColumnDuration,      kColumnPictureSize,    kColumnFrameRate,
    kColumnStatus,        kStatusAdded,          kFilterMediaFiles,
    kFilterAllFiles,      kSameAsSource,         kProgressCurrentFileLabel,
    kProgressCountLabel,  kStopButton,           kAddFailedBeforeName,
    kAddFailedAfterName,  kEmptyListMessage,     kFolderMissingMessage,
    kProgressFileSuffix,  kProgressCountBetween, kProgressCountSuffix,
    kStatusFailed,        kStatusDone,           kLastFileFailedMessage,
    kAddFileTooltip,      kRemoveTooltip,        kStartTooltip,
    kSettingsNotSavedMessage,
};

}  // namespace text_keys
}  // namespace corvane::presets
