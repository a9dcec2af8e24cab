#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

/// The system's pickers of a picture or a video to send: on the desktop, the open-file dialog. The
/// picked file is used in place, by its path.
class FilePicker {
public:
    /// What the caller asks of a picked picture. A desktop file dialog cannot honour these (it hands
    /// over the file as it is); they are passed on for pickers that can.
    struct ImageRequest {
        int quality = 85;
        int maxWidth = 1920;
        int maxHeight = 0; ///< 0: no bound
    };
    /// What the caller asks of a picked video (same remark).
    struct VideoRequest {
        int maxDurationSeconds = 180;
    };

    virtual ~FilePicker() = default;
    /// The path of the picture the member chose, or nothing when the member cancelled.
    virtual QCoro::Task<std::optional<QString>> pickImage(ImageRequest request) = 0;
    /// The path of the video the member chose, or nothing when the member cancelled.
    virtual QCoro::Task<std::optional<QString>> pickVideo(VideoRequest request) = 0;

    /// The process-wide picker, installed by the program (none: every pick fails).
    static FilePicker *instance();
    static void setInstance(FilePicker *picker);
};
