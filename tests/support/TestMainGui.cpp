// The test entry with a QApplication (pv_test_support_gui).
#define PV_TEST_GUI
#include "TestMain.cpp"
