import QtQuick
import Zentrovia.Widgets

// Benchmark floor: a page with the application bar and nothing else.
AppPage {
    objectName: "EmptyPageHarness"
}
