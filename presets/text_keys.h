#pragma once
// The keys of a language file, named after what each text is used for.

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
// The captions drawn on the skinned buttons; a space is where a caption too
// wide for one line may break.
inline constexpr TextKey kAddFileCaption{"JIEMIAN", "antj", "添加"};
inline constexpr TextKey kRemoveCaption{"JIEMIAN", "ansc", "删除"};
inline constexpr TextKey kRemoveAllCaption{"JIEMIAN", "anscsy", "删除 所有文件"};
inline constexpr TextKey kStartCaption{"JIEMIAN", "anks", "开始"};
inline constexpr TextKey kBrowseCaption{"JIEMIAN", "anll", "浏览"};
inline constexpr TextKey kOpenFolderCaption{"JIEMIAN", "andkml", "打开目录"};
// The output options panel's frame and labels.
inline constexpr TextKey kOptionsGroupTitle{"JIEMIAN", "szspcs", "设置视频参数"};
inline constexpr TextKey kFormatLabel{"JIEMIAN", "bqgs", "视频格式:"};
inline constexpr TextKey kVideoQualityLabel{"JIEMIAN", "bqzl", "视频质量:"};
inline constexpr TextKey kSizeLabel{"JIEMIAN", "bqdx", "视频大小:"};
inline constexpr TextKey kFrameRateLabel{"JIEMIAN", "bqzs", "视频帧率:"};
inline constexpr TextKey kAudioQualityLabel{"JIEMIAN", "bqyp", "音频质量:"};
inline constexpr TextKey kSampleRateLabel{"JIEMIAN", "bqcy", "采样率:"};
inline constexpr TextKey kOutputFolderLabel{"JIEMIAN", "bqml", "输出目录"};
// The progress dialog's open-folder-when-done box.
inline constexpr TextKey kOpenWhenDoneBox{"JIEMIAN", "wchdk", "完成后打开文件夹"};
inline constexpr TextKey kFolderPickerTitle{"JIEMIAN", "xzml", "请选择输出目录:"};
// A long add: "%1 of %2" files, and its cancel button.
inline constexpr TextKey kAddingProgress{"JIEMIAN", "zztj", "正在添加第 %1 个文件，共 %2 个"};
inline constexpr TextKey kCancelButton{"JIEMIAN", "qx", "取消"};
// A row's context menu.
inline constexpr TextKey kMenuPlay{"JIEMIAN", "bf", "播放"};
inline constexpr TextKey kMenuOpenFolder{"JIEMIAN", "dkszml", "打开所在目录"};
inline constexpr TextKey kMenuRemove{"JIEMIAN", "cdsc", "删除"};
inline constexpr TextKey kMenuTick{"JIEMIAN", "gx", "勾选"};
inline constexpr TextKey kMenuUntick{"JIEMIAN", "qxgx", "取消勾选"};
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
// The output folder's checks.
inline constexpr TextKey kFolderInvalidMessage{"TISHI", "mlwx", "目录无效!请点击浏览按钮选择保存其他目录"};
inline constexpr TextKey kNoWriteAccessMessage{"TISHI", "mxqx", "没有写权限，请保存到其他目录!"};
inline constexpr TextKey kNothingTickedMessage{"TISHI", "qxxz", "请先选中文件!"};
inline constexpr TextKey kWriteTestFailedMessage{"TISHI", "mp4sb", "MP4文件生成失败，请点击浏览按钮选择保存到其他目录!"};
inline constexpr TextKey kNoSpaceMessage{"TISHI", "rlbg", "磁盘可用容量不够，请点击浏览按钮选择保存到其他盘!"};
inline constexpr TextKey kTooManyFilesMessage{"TISHI", "zdwj", "一次最多转换9999个文件!"};
// A stopped file's row, and its tip: cut short at %1 of %2.
inline constexpr TextKey kStatusStopped{"TISHI", "ytz", "已停止"};
inline constexpr TextKey kStoppedTooltip{"TISHI", "zdy", "转换在 %1 处停止，全长 %2"};
// Files that could not be added: a heading, one line each, the count added.
inline constexpr TextKey kAddFailedHeading{"TISHI", "tjsb", "以下文件无法添加："};
inline constexpr TextKey kAddedCount{"TISHI", "ytj", "已添加 %1 个文件，共 %2 个。"};
// Why a file could not be added.
inline constexpr TextKey kRefusedMissing{"TISHI", "wjbcz", "文件不存在"};
inline constexpr TextKey kRefusedNoAccess{"TISHI", "wqx", "没有读取权限"};
inline constexpr TextKey kRefusedFolder{"TISHI", "swjj", "这是一个文件夹"};
inline constexpr TextKey kRefusedSpecial{"TISHI", "bsptwj", "不是普通文件"};
inline constexpr TextKey kRefusedNoVideo{"TISHI", "wsp", "文件无法打开或不含视频"};
inline constexpr TextKey kRefusedNoStreamInfo{"TISHI", "wlxx", "无法读取流信息"};
inline constexpr TextKey kRefusedNoDecoder{"TISHI", "wjmq", "无法打开解码器"};
inline constexpr TextKey kErrorNoMemory{"TISHI", "ncbz", "内存不足"};
inline constexpr TextKey kRefusedBadStart{"TISHI", "kssj", "开始时间无效"};
// Why a conversion failed: the step, then the cause.
inline constexpr TextKey kFailOpenInput{"TISHI", "dksr", "无法打开输入文件"};
inline constexpr TextKey kFailNoPicture{"TISHI", "whm", "没有可解码的画面"};
inline constexpr TextKey kFailMakeOutput{"TISHI", "cjsc", "无法创建输出文件"};
inline constexpr TextKey kFailEncoder{"TISHI", "bmq", "编码器不接受这些参数"};
inline constexpr TextKey kFailWriteOutput{"TISHI", "xrsc", "无法写入输出文件"};
inline constexpr TextKey kFailPrepare{"TISHI", "zbzh", "无法准备转换"};
inline constexpr TextKey kFailConvert{"TISHI", "zhcc", "转换出错"};
inline constexpr TextKey kErrorNotFound{"TISHI", "bcz", "文件或目录不存在"};
inline constexpr TextKey kErrorNoAccess{"TISHI", "mqx", "没有权限"};
inline constexpr TextKey kErrorNoSpace{"TISHI", "kjbz", "磁盘空间不足"};
inline constexpr TextKey kErrorReadOnly{"TISHI", "zd", "磁盘只读"};
inline constexpr TextKey kErrorNoSound{"TISHI", "wsy", "声音无法转换"};
inline constexpr TextKey kErrorNothingEncoded{"TISHI", "wnr", "没有可以转换的内容"};
inline constexpr TextKey kErrorInvalidData{"TISHI", "sjsh", "数据损坏或格式无效"};
inline constexpr TextKey kErrorInputOutput{"TISHI", "dxcw", "读写错误"};
inline constexpr TextKey kErrorOther{"TISHI", "cw", "错误 %1"};
// Opening a folder or playing a file failed: what, then why.
inline constexpr TextKey kOpenFolderFailed{"TISHI", "dkmlsb", "无法打开目录："};
inline constexpr TextKey kPlayFailed{"TISHI", "bfsb", "无法播放："};
inline constexpr TextKey kOpenNoHandler{"TISHI", "wcx", "没有安装可以打开它的程序"};
inline constexpr TextKey kLinkFailed{"TISHI", "ljsb", "无法打开链接："};
// A row's tooltip for a file with picture subtitles; %1 their codecs.
inline constexpr TextKey kPictureSubtitlesNote{"TISHI", "tpzm", "图片字幕 (%1) 无法以文字存入 MP4，转换时略去"};
// The window's close box while a batch runs.
inline constexpr TextKey kStopAndCloseQuestion{"TISHI", "tzgb", "正在转换。要停止转换并关闭程序吗？"};

// Section HINT: tooltips.
inline constexpr TextKey kAddFileTooltip{"HINT", "tjspwj"};
inline constexpr TextKey kRemoveTooltip{"HINT", "sc"};
inline constexpr TextKey kStartTooltip{"HINT", "hbcygwj"};
inline constexpr TextKey kFileListTooltip{"HINT", "tfwj", "拖放文件到这里"};
inline constexpr TextKey kRemoveAllTooltip{"HINT", "scsy", "删除所有文件"};

// Rows that follow a batch, the line saying how it ended, the output
// folder's faults, and files added once only.
// A row's status while its file converts.
inline constexpr TextKey kStatusConverting{"TISHI", "zzzh", "正在转换"};
// The line under the list when a batch ends: %1 done, %2 failed, %3 stopped;
// then, when files failed, their names as %1.
inline constexpr TextKey kBatchSummary{"TISHI", "zhjs", "转换结束：%1 个完成，%2 个失败，%3 个已停止。"};
inline constexpr TextKey kBatchSummaryFailed{"TISHI", "sbwj", "失败的文件：%1"};
// What is wrong with the output folder, however it was given.
inline constexpr TextKey kChooseOutputFolder{"TISHI", "xzscml", "请选择输出目录"};
inline constexpr TextKey kFolderIsFile{"TISHI", "mlswj", "输出目录是一个文件，不是文件夹。请点击浏览按钮重新选择！"};
// %1: the most bytes a path may have.
inline constexpr TextKey kFolderPathTooLong{"TISHI", "mlgc", "输出目录的路径太长，系统最多接受 %1 个字节。请选择其他目录！"};
// Files an add left out because the list holds them already; %1 their names.
inline constexpr TextKey kAlreadyListed{"TISHI", "ylb", "已在列表中，未再次添加：%1"};
inline constexpr TextKey kErrorNameTooLong{"TISHI", "mcgc", "名称太长"};

// A file refused because it names other files (a playlist).
inline constexpr TextKey kRefusedPlaylist{"TISHI", "bflb", "这是播放列表，不是视频"};

// "Skip files already converted": the options' tick box, a skipped row's
// status and its tip (%1 the output that holds it), and the end's count (%1).
inline constexpr TextKey kSkipDoneBox{"JIEMIAN", "tgyzh", "跳过已转换的文件"};
inline constexpr TextKey kStatusSkipped{"TISHI", "yzhtg", "已转换过"};
inline constexpr TextKey kSkippedTooltip{"TISHI", "yzhwj", "之前已转换为 %1"};
inline constexpr TextKey kSkippedCount{"TISHI", "tgsl", "%1 个已转换过，跳过。"};

// Every key a language file holds.
inline constexpr TextKey kAll[] = {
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
    kOutputFolderName,    kSettingsNotSavedMessage,
    kAddFileCaption,      kRemoveCaption,        kRemoveAllCaption,
    kStartCaption,        kBrowseCaption,        kOpenFolderCaption,
    kOptionsGroupTitle,   kFormatLabel,          kVideoQualityLabel,
    kSizeLabel,           kFrameRateLabel,       kAudioQualityLabel,
    kSampleRateLabel,     kOutputFolderLabel,    kOpenWhenDoneBox,
    kFolderPickerTitle,   kAddingProgress,       kCancelButton,
    kMenuPlay,            kMenuOpenFolder,       kMenuRemove,
    kMenuTick,            kMenuUntick,           kFolderInvalidMessage,
    kNoWriteAccessMessage, kNothingTickedMessage, kWriteTestFailedMessage,
    kNoSpaceMessage,      kTooManyFilesMessage,  kStatusStopped,
    kStoppedTooltip,      kAddFailedHeading,     kAddedCount,
    kRefusedMissing,      kRefusedNoAccess,      kRefusedFolder,
    kRefusedSpecial,      kRefusedNoVideo,       kRefusedNoStreamInfo,
    kRefusedNoDecoder,    kErrorNoMemory,      kRefusedBadStart,
    kFailOpenInput,       kFailNoPicture,        kFailMakeOutput,
    kFailEncoder,         kFailWriteOutput,      kFailPrepare,
    kFailConvert,         kErrorNoSpace,         kErrorReadOnly,
    kErrorNoSound,        kErrorNothingEncoded,  kErrorInvalidData,
    kErrorInputOutput,    kErrorOther,           kOpenFolderFailed,
    kPlayFailed,          kOpenNoHandler,        kFileListTooltip,
    kRemoveAllTooltip,    kErrorNotFound,        kErrorNoAccess,
    kAllTracksBox,        kPictureSubtitlesNote, kLinkFailed,
    kStopAndCloseQuestion,
    kStatusConverting,    kBatchSummary,         kBatchSummaryFailed,
    kChooseOutputFolder,  kFolderIsFile,         kFolderPathTooLong,
    kAlreadyListed,       kErrorNameTooLong,     kRefusedPlaylist,
    kSkipDoneBox,         kStatusSkipped,        kSkippedTooltip,
    kSkippedCount,
};

}  // namespace text_keys
}  // namespace corvane::presets
