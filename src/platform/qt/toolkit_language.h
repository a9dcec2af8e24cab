#pragma once

class QCoreApplication;

/// The toolkit's own texts (file dialogs, standard buttons, sizes and dates of its dialogs) in
/// French, as the rest of the application.
namespace ToolkitLanguage {

/// Makes French (France) the default locale and installs the system's Qt catalogues for it on
/// `application`. False when the catalogues are missing: the toolkit's texts then stay in English
/// and the folder is logged.
bool useFrench(QCoreApplication &application);

} // namespace ToolkitLanguage
