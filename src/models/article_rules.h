#pragma once

#include "models/article.h"

#include <QString>

/// The rules of an article that several pages apply the same way.
namespace ArticleRules {

/// The body the reader shows: the HTML, or, when there is none, the plain content escaped so that
/// its text stays text.
QString bodyHtml(const Article &article);
/// Minutes to read the body, from 1 to 999 (200 words a minute, rounded up).
int readingMinutes(const Article &article);
/// The teaser of a review card: excerpt, else verdict, else the beginning of the content.
QString reviewTeaser(const Article &article);

/// What stands for the body and the teaser of a post behind its password.
QString protectedText();

} // namespace ArticleRules
