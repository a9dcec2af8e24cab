#pragma once

// The floor of the voice room bench: the media graph of a member of a room of N in a bare GStreamer
// pipeline (gst-launch-1.0), with no site, no Qt, no ICE, DTLS, SRTP nor RTCP. One capture and Opus
// encoder (with discontinuous transmission) sends plain RTP over loopback to the N-1 others; N-1
// jitter buffers and decoders, each measured by a level element, feed one mixer and one output. The
// elements are set as the client sets its own.

#include "support/pulse_audio.h"
#include "support/test_support.h"
#include "voice/rtc/rtc_media_format.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <memory>

/// One member of the floor: its own microphone and output, and its pipeline in a process.
class FloorMember {
public:
    FloorMember(const QString &tag, int index, int size, int basePort)
        : devices(tag), writer(devices.fifoPath()), meter(devices.monitorName()) {
        m_process.setProcessEnvironment(devices.environment());
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("gst-launch-1.0"),
                        QStringList{"-q"} + pipeline(index, size, basePort));
    }
    ~FloorMember() {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    FloorMember(const FloorMember &) = delete;
    FloorMember &operator=(const FloorMember &) = delete;

    bool started() { return m_process.waitForStarted(5000) && m_process.state() == QProcess::Running; }
    qint64 processId() const { return m_process.processId(); }

    PulseTestDevices devices;
    ToneWriter writer;
    AudioMeter meter;

private:
    /// The port on which member `to` receives member `from`.
    static int port(int basePort, int size, int to, int from) { return basePort + to * size + from; }

    static QStringList pipeline(int index, int size, int basePort) {
        using namespace RtcMediaFormat;
        const QString frameUs = QString::number(kFrameMs * 1000);
        const QString frameNs = QString::number(qint64(kFrameMs) * 1000000);
        const QString decoded = QString::fromLatin1(kDecodedCaps);
        QStringList clients;
        for (int to = 0; to < size; ++to) {
            if (to != index)
                clients.append(QStringLiteral("127.0.0.1:%1").arg(port(basePort, size, to, index)));
        }
        QString text =
            QStringLiteral(
                "pulsesrc latency-time=%1 buffer-time=%2 ! %3 ! level interval=50000000 ! volume ! "
                "level post-messages=false audio-level-meta=true ! opusenc audio-type=voice dtx=true "
                "frame-size=%4 ! rtpopuspay pt=%5 dtx=true ! multiudpsink clients=%6 sync=false "
                "async=false ")
                .arg(frameUs, QString::number(kDeviceBufferMs * 1000), decoded, QString::number(kFrameMs),
                     QString::number(kOpusPayloadType), clients.join(QLatin1Char(',')));
        text += QStringLiteral("audiomixer name=mix latency=%1 output-buffer-duration=%2 discont-wait=0 "
                               "start-time-selection=first ! %3 ! pulsesink latency-time=%4 buffer-time=%5 ")
                    .arg(QString::number(qint64(kMixLatencyMs) * 1000000), frameNs, decoded, frameUs,
                         QString::number(kOutputBufferMs * 1000));
        for (int from = 0; from < size; ++from) {
            if (from == index)
                continue;
            text += QStringLiteral(
                        "udpsrc port=%1 caps=application/x-rtp,media=audio,encoding-name=OPUS,"
                        "clock-rate=48000,payload=%2 ! rtpjitterbuffer latency=%3 ! rtpopusdepay ! "
                        "opusdec ! audioconvert ! audioresample ! %4 ! level interval=50000000 ! mix. ")
                        .arg(port(basePort, size, index, from))
                        .arg(kOpusPayloadType)
                        .arg(kReceiveLatencyMs)
                        .arg(decoded);
        }
        return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }

    QProcess m_process;
};
