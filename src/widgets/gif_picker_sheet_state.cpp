/*
 * Runs GIF searches for a sheet and keeps their answers as list rows. search() raises the loading
 * flag and hands the query to GifSearch, whose answered signal reaches show(), which replaces the
 * rows and the error together. The single changed signal covers loading, error and empty.
 */
#include "widgets/gif_picker_sheet_state.h"

#include "utils/json_utils.h"
#include "utils/link_rules.h"
#include "utils/site_origin.h"

#include <QUrl>

int GifResultsModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant GifResultsModel::data(const QModelIndex &index, int role) const {
    // Rejects invalid, out-of-range and child indexes, so the row lookup below stays in bounds.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case UrlRole:
        return row.url;
    case SourceRole:
        return row.source;
    default:
        return {};
    }
}

QHash<int, QByteArray> GifResultsModel::roleNames() const {
    return {{UrlRole, "url"}, {SourceRole, "source"}};
}

QString GifResultsModel::itemUrl(const GifSearchItem &item) {
    // JSON null counts as missing, but a present empty "url" is returned as it is, without trying
    // "preview_url".
    for (const QString &key : {QStringLiteral("url"), QStringLiteral("preview_url")}) {
        const QJsonValue value = item.fields.value(key);
        if (!value.isUndefined() && !value.isNull())
            return Json::text(value);
    }
    return QString();
}

void GifResultsModel::setItems(const QList<GifSearchItem> &items) {
    beginResetModel();
    m_rows.clear();
    for (const GifSearchItem &item : items) {
        Row row;
        row.url = itemUrl(item);
        row.source = LinkRules::webImageAddress(SiteOrigin::remapMediaUrl(row.url));
        m_rows.append(row);
    }
    endResetModel();
}

GifPickerSheetState::GifPickerSheetState(QObject *parent) : QObject(parent), m_results(this) {
    connect(&m_search, &GifSearch::answered, this, &GifPickerSheetState::show);
}

void GifPickerSheetState::search(const QString &query) {
    m_loading = true;
    m_error.clear();
    // Announced before the search starts, so the view sees the loading state; the previous rows
    // stay until show() replaces them.
    emit changed();
    m_search.search(query);
}

void GifPickerSheetState::show(const QList<GifSearchItem> &items, const QString &failure) {
    // Rows go in before changed is emitted, because empty is computed from them when the view
    // reads it again.
    m_results.setItems(items);
    m_error = failure;
    m_loading = false;
    emit changed();
}
