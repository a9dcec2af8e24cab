#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace Json {

/// The keys of an object inside a JSON text that has been read as valid, in the order they stand in
/// the text (QJsonObject sorts them): the top-level object's when `path` is empty, else those of the
/// object that the member names of `path` lead to from it. A repeated key keeps its first place; a
/// repeated step follows its last value, as the reader does. Nothing when the path does not end on
/// an object.
std::optional<QList<QString>> keysInOrder(const QByteArray &text, const QStringList &path = {});

} // namespace Json
