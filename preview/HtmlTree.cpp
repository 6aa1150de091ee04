#include "HtmlTree.h"

#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <unordered_set>

namespace korvane {

struct HtmlTree::Allocations {
    std::unordered_set<void*> live;

    static void* allocate(void* self, size_t size)
    {
        void* block = std::malloc(size);
        // The parser cannot take a failed allocation, and nothing may unwind through its C frames.
        if (!block)
            std::abort();
        static_cast<Allocations*>(self)->live.insert(block);
        return block;
    }

    static void deallocate(void* self, void* block)
    {
        if (!block)
            return;
        static_cast<Allocations*>(self)->live.erase(block);
        std::free(block);
    }

    ~Allocations()
    {
        for (void* block : live)
            std::free(block);
    }
};

HtmlTree::HtmlTree(QByteArrayView utf8)
    : m_allocations(std::make_unique<Allocations>())
{
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = &Allocations::allocate;
    options.deallocator = &Allocations::deallocate;
    options.userdata = m_allocations.get();
    // Parse errors are what hostile text is made of; nothing reads them, so none is kept.
    options.max_errors = 0;
    m_output = gumbo_parse_with_options(&options, utf8.data(), size_t(utf8.size()));
}

HtmlTree::~HtmlTree()
{
    m_allocations.reset();
#if defined(__GLIBC__)
    // A large parse leaves many small blocks free; glibc keeps them from the system until told.
    malloc_trim(0);
#endif
}

} // namespace korvane
