// A module library without the entry point.
extern "C" int pagora_test_module_something_else()
{
    return 0;
}
