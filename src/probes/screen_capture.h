#pragma once

#include "platform/desktop_capture.h"

#include <chrono>
#include <string>
#include <string_view>

// Desktop screenshots and clips, taken by the external encoder (ffmpeg)
// started as a hidden child process with fixed command lines.
namespace probes {

inline constexpr int kScreenshotQuality = 5;
inline constexpr std::chrono::milliseconds kEncoderWait{10000};

// "<encoder>" -f gdigrab -framerate 1 -i desktop -frames:v 1 -q:v <quality> -y "<output>"
// (the input's device and source in place of gdigrab and desktop).
std::string screenshotCommandLine(std::string_view encoderPath, std::string_view outputPath, int quality,
                                  const platform::CaptureInput& input);

// <program> -f gdigrab -framerate <rate> -t 8 -i desktop -c:v libx264 ... -vsync passthrough <output>
// The rate goes in as given, unchecked; the output path is not quoted.
std::string clipCommandLine(std::string_view program, std::string_view outputPath, std::string_view frameRate,
                            const platform::CaptureInput& input);

// Starts the encoder at `encoderPath` for one still image of the desktop and
// waits for it at most kEncoderWait. True once started and waited for, whether
// it finished or not; it is never stopped. Throws std::runtime_error
// "FFmpeg não encontrado no caminho especificado: <path>" when there is no
// encoder at the path, platform::SystemError when it cannot be started.
bool CaptureScreenshot(const std::string& encoderPath, const std::string& outputPath, int quality);

// The same for an 8-second clip, with the encoder's bare program name
// (platform::encoderProgram()). Throws std::runtime_error "FFmpeg não
// encontrado no caminho especificado" when the encoder is not there.
bool CaptureVideoClip(const std::string& outputPath, const std::string& frameRate);

} // namespace probes
