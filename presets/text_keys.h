#pragma once
// The keys of a language file, named after what each text is used for.
#include <array>

namespace corvane::presets {

struct TextKey {
  const char* section;
  const char* key;
  // What a language file without the key gives.
  const char* fallback = "";
};

namespace text_keys {

// Section APPLICATION.
inline constexpr TextKey kApplicationName{"APPLICATION", "name"};
inline constexpr TextKey kApplicationVersion{"APPLICATION", "version"};
inline constexpr TextKey kHowToUrl{"APPLICATION", "url"};
// Qt's own dialogs and buttons follow this locale name ("zh_CN", "en"); the
// system's locale when it is missing.
inline constexpr TextKey kInterfaceLocale{"APPLICATION", "locale"};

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
// What screen readers call the controls.
inline constexpr TextKey kAddFileName{"JIEMIAN", "tjwj", "添加文件"};
inline constexpr TextKey kRemoveName{"JIEMIAN", "scwj", "删除"};
inline constexpr TextKey kRemoveAllName{"JIEMIAN", "scsy", "删除所有文件"};
inline constexpr TextKey kStartName{"JIEMIAN", "ks", "开始"};
inline constexpr TextKey kBrowseName{"JIEMIAN", "ll", "浏览"};
inline constexpr TextKey kOpenFolderName{"JIEMIAN", "dkml", "打开目录"};
inline constexpr TextKey kFileListName{"JIEMIAN", "wjlb", "文件列表"};
inline constexpr TextKey kTickAllName{"JIEMIAN", "qbgx", "全部勾选"};
// The lists, called as their labels are (the labels keep one text in every language).
inline constexpr TextKey kFormatListName{"JIEMIAN", "mcgs", "视频格式"};
inline constexpr TextKey kVideoQualityListName{"JIEMIAN", "mczl", "视频质量"};
inline constexpr TextKey kSizeListName{"JIEMIAN", "mcdx", "视频大小"};
inline constexpr TextKey kFrameRateListName{"JIEMIAN", "mczs", "视频帧率"};
inline constexpr TextKey kAudioQualityListName{"JIEMIAN", "mcyp", "音频质量"};
inline constexpr TextKey kSampleRateListName{"JIEMIAN", "mccy", "采样率"};
inline constexpr TextKey kOutputFolderName{"JIEMIAN", "mcml", "输出目录"};
// The output options' tick box for every sound track and the subtitles.
inline constexpr TextKey kAllTracksBox{"JIEMIAN", "blsygd", "保留全部音轨和字幕"};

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
inline constexpr TextKey kSpeedLabel{"TISHI", "sd", "速度"};
inline constexpr TextKey kTimeLeftLabel{"TISHI", "sy", "剩余"};
// The desktop notice at the end of a batch; %1 converted, %2 failed.
inline constexpr TextKey kBatchNotice{"TISHI", "zhwc", "转换完成: %1 个文件成功, %2 个失败"};
inline constexpr TextKey kSettingsNotSavedMessage{"TISHI", "szbcsb", "设置无法保存 / The settings could not be saved."};
// A row's tooltip for a file with picture subtitles; %1 their codecs.
inline constexpr TextKey kPictureSubtitlesNote{"TISHI", "tpzm", "图片字幕 (%1) 无法以文字存入 MP4，转换时略去"};
// The window's close box while a batch runs.
inline constexpr TextKey kStopAndCloseQuestion{"TISHI", "tzgb", "正在转换。停止转换并关闭吗？ / Stop the conversion and close?"};

// Section HINT: tooltips.
inline constexpr TextKey kAddFileTooltip{"HINT", "tjspwj"};
inline constexpr TextKey kRemoveTooltip{"HINT", "sc"};
inline constexpr TextKey kStartTooltip{"HINT", "hbcygwj"};

// Every key a language file holds.
inline constexpr std::array<TextKey, 53> kAll{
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
    kInterfaceLocale,     kAddFileName,          kRemoveName,
    kRemoveAllName,       kStartName,            kBrowseName,
    kOpenFolderName,      kFileListName,         kTickAllName,
    kSpeedLabel,          kTimeLeftLabel,        kBatchNotice,
    kFormatListName,      kVideoQualityListName, kSizeListName,
    kFrameRateListName,   kAudioQualityListName, kSampleRateListName,
    kOutputFolderName,    kSettingsNotSavedMessage, kAllTracksBox,
    kPictureSubtitlesNote, kStopAndCloseQuestion,
};

}  // namespace text_keys
}  // namespace corvane::presets
