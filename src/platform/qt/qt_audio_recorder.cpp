/*
 * Captures microphone samples straight into a WAV file. start() writes a header with a data size
 * of zero, then the audio source appends samples to the open file; stop() or the destructor ends
 * the source and has finishFile() write the header again with the real size. A non-null m_source
 * means that a recording is running.
 */
#include "platform/qt/qt_audio_recorder.h"

#include "utils/app_error.h"
#include "utils/wav_header.h"

#include <QAudioFormat>
#include <QAudioSource>
#include <QDebug>
#include <QMediaDevices>

QtAudioRecorder::QtAudioRecorder(QAudioDevice device) : m_device(std::move(device)) {}

QtAudioRecorder::~QtAudioRecorder() {
    if (m_source)
        m_source->stop();
    finishFile();
}

QCoro::Task<bool> QtAudioRecorder::requestPermission() {
    co_return true;
}

QCoro::Task<> QtAudioRecorder::start(QString path, Config config) {
    if (m_source)
        throw AppError(QStringLiteral("Un enregistrement est déjà en cours."));
    const QAudioDevice device = m_device.isNull() ? QMediaDevices::defaultAudioInput() : m_device;
    if (device.isNull())
        throw AppError(QStringLiteral("Aucun micro disponible."));
    QAudioFormat format;
    format.setSampleRate(config.sampleRate);
    format.setChannelCount(config.channels);
    format.setSampleFormat(QAudioFormat::Int16);

    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qWarning().noquote() << "recording file" << path << "not writable:" << m_file.errorString();
        throw AppError(QStringLiteral("Impossible d’écrire l’enregistrement."));
    }
    // Kept because finishFile() builds the header anew after config is gone.
    m_sampleRate = config.sampleRate;
    m_channels = config.channels;
    // The sizes are written once the recording ends.
    m_file.write(WavHeader::pcm16(m_sampleRate, m_channels, 0));

    m_source = std::make_unique<QAudioSource>(device, format);
    m_source->start(&m_file);
    if (m_source->error() != QAudio::NoError) {
        // The source writes into m_file, so it goes before the file is closed.
        m_source.reset();
        finishFile();
        throw AppError(QStringLiteral("Le micro n’a pas pu démarrer."));
    }
    co_return;
}

QCoro::Task<std::optional<QString>> QtAudioRecorder::stop() {
    if (!m_source)
        co_return std::nullopt;
    m_source->stop();
    m_source.reset();
    const QString path = m_file.fileName();
    // Closing comes after the source has stopped, so that the measured size includes its last
    // samples.
    finishFile();
    co_return path;
}

void QtAudioRecorder::finishFile() {
    // The destructor also calls this after a normal stop(); the file is closed by then and stays
    // untouched.
    if (!m_file.isOpen())
        return;
    // A file of kSize + 32000 bytes has 32000 bytes of sound; one shorter than the header counts
    // as 0, not as a negative size.
    const qint64 data = qMax<qint64>(0, m_file.size() - WavHeader::kSize);
    if (m_file.seek(0))
        m_file.write(WavHeader::pcm16(m_sampleRate, m_channels, static_cast<quint32>(data)));
    m_file.close();
}
