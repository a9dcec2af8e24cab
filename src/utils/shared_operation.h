#pragma once

#include <QCoroSignal>
#include <QCoroTask>
#include <QObject>
#include <exception>
#include <memory>

/// One piece of asynchronous work that many callers wait for together: the first caller runs it,
/// everyone who arrives before it ends awaits the same outcome (its result or its failure).
class SharedOperation : public QObject {
    Q_OBJECT
public:
    bool isFinished() const { return m_finished; }

    void finish(std::exception_ptr error = nullptr) {
        m_finished = true;
        m_error = std::move(error);
        emit finished();
    }

    /// Completes when the work has ended; rethrows its failure.
    QCoro::Task<> wait() {
        // Hold a reference: the owner may drop its pointer as soon as the work ends.
        auto self = shared_from_this_guard();
        if (!m_finished)
            co_await qCoro(this, &SharedOperation::finished);
        if (m_error)
            std::rethrow_exception(m_error);
    }

    static std::shared_ptr<SharedOperation> create() {
        auto op = std::shared_ptr<SharedOperation>(new SharedOperation());
        op->m_self = op;
        return op;
    }

signals:
    void finished();

private:
    SharedOperation() = default;
    std::shared_ptr<SharedOperation> shared_from_this_guard() { return m_self.lock(); }

    bool m_finished = false;
    std::exception_ptr m_error;
    std::weak_ptr<SharedOperation> m_self;
};
