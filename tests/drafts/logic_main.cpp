#include <gtest/gtest.h>

#include <QGuiApplication>

// The visible-text search decodes documents with the rich-text engine, which wants a GUI app.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
