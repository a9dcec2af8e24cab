/*
 * Puts text on the clipboard and, on Windows, opens the system's share UI for the window. Sharing
 * is a callback exchange: a handler is registered with the window's transfer manager, the UI is
 * shown, and Windows then calls the handler to fetch title and text. The result of shareText()
 * tells whether the UI could be asked for, not whether the user shared anything.
 */
#include "platform/qt/qt_share_sheet.h"

#include <QClipboard>
#include <QGuiApplication>

#ifdef Q_OS_WIN
#include <shobjidl_core.h>
#include <windows.applicationmodel.datatransfer.h>
#include <wrl/client.h>
#include <wrl/event.h>
#include <wrl/wrappers/corewrappers.h>

namespace {

namespace WinData = ABI::Windows::ApplicationModel::DataTransfer;
using Microsoft::WRL::ComPtr;
using Microsoft::WRL::Wrappers::HStringReference;

// The reference points into text without copying it, so text must outlive the result.
HStringReference hstring(const std::wstring &text) {
    return HStringReference(text.c_str(), static_cast<unsigned>(text.size()));
}

// The share UI asks for its data through the DataRequested event of the window's manager.
bool showShareUi(HWND window, const QString &text, const QString &subject) {
    ComPtr<IDataTransferManagerInterop> interop;
    HRESULT hr = RoGetActivationFactory(
        HStringReference(RuntimeClass_Windows_ApplicationModel_DataTransfer_DataTransferManager).Get(),
        IID_PPV_ARGS(&interop));
    if (FAILED(hr))
        return false;
    ComPtr<WinData::IDataTransferManager> manager;
    hr = interop->GetForWindow(window, IID_PPV_ARGS(&manager));
    if (FAILED(hr))
        return false;
    const std::wstring body = text.toStdWString();
    const std::wstring title = subject.toStdWString();
    // The handler holds its own copies of both strings, as it can run after this function has
    // returned.
    auto handler = Microsoft::WRL::Callback<ABI::Windows::Foundation::ITypedEventHandler<
        WinData::DataTransferManager *, WinData::DataRequestedEventArgs *>>(
        [body, title](WinData::IDataTransferManager *, WinData::IDataRequestedEventArgs *args) -> HRESULT {
            ComPtr<WinData::IDataRequest> request;
            // A failed step leaves the package without data but still reports S_OK to the caller.
            if (FAILED(args->get_Request(&request)))
                return S_OK;
            ComPtr<WinData::IDataPackage> package;
            if (FAILED(request->get_Data(&package)))
                return S_OK;
            ComPtr<WinData::IDataPackagePropertySet> properties;
            if (SUCCEEDED(package->get_Properties(&properties)))
                properties->put_Title(hstring(title).Get());
            package->SetText(hstring(body).Get());
            return S_OK;
        });
    // One handler per window at a time: the previous share's handler leaves before this one comes.
    static ComPtr<WinData::IDataTransferManager> previousManager;
    // Static because the registration must outlast this call; the token is what removes the
    // handler at the next share.
    static EventRegistrationToken previousToken{};
    if (previousManager) {
        previousManager->remove_DataRequested(previousToken);
        previousManager.Reset();
    }
    EventRegistrationToken token;
    if (FAILED(manager->add_DataRequested(handler.Get(), &token)))
        return false;
    // Remembered only once registration has succeeded, so the next call never removes a handler
    // that was not added.
    previousManager = manager;
    previousToken = token;
    return SUCCEEDED(interop->ShowShareUIForWindow(window));
}

} // namespace
#endif

bool QtShareSheet::shareText(const QString &text, const QString &subject) {
#ifdef Q_OS_WIN
    // winId() creates the native window if there is none yet. Without a window the result is
    // false.
    if (m_window)
        return showShareUi(reinterpret_cast<HWND>(m_window->winId()), text, subject);
#else
    Q_UNUSED(text)
    Q_UNUSED(subject)
#endif
    return false;
}

void QtShareSheet::copyText(const QString &text) {
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}
