/*
 * Keeps the list of living modules, each with its own locked resource tables, and a per-thread
 * pointer to the current one. Constructors enter a module in the list and destructors take it out.
 * A lookup asks the thread's current module first and the class library's second, while
 * AFX_MAINTAIN_STATE swaps the current module for a scope.
 */
#include "platform/ModuleState.h"

#include <algorithm>

namespace {

struct ModuleList {
    std::mutex lock;
    std::vector<AFX_MODULE_STATE*> modules;
};

// Never destroyed: modules of libraries unload after the program's statics.
ModuleList& Modules()
{
    static auto* list = new ModuleList;
    return *list;
}

// Null stands for the program's module, so a new thread needs no setup.
thread_local AFX_MODULE_STATE* t_current = nullptr;

} // namespace

const char* ResourceKindName(ResourceKind kind)
{
    switch (kind) {
    case ResourceKind::String:
        return "string";
    case ResourceKind::Menu:
        return "menu";
    case ResourceKind::Accelerator:
        return "accelerator table";
    case ResourceKind::Dialog:
        return "dialog";
    case ResourceKind::Bitmap:
        return "bitmap";
    }
    return "resource";
}

// The key is built from m_strName, since `name` has been moved from by then; this relies on
// m_strName being declared before m_strProfileKey.
AFX_MODULE_STATE::AFX_MODULE_STATE(std::string name)
    : m_strName(std::move(name)), m_strProfileKey("Software\\Kv Instruments\\" + m_strName)
{
    ModuleList& list = Modules();
    std::lock_guard lock(list.lock);
    list.modules.push_back(this);
}

AFX_MODULE_STATE::~AFX_MODULE_STATE()
{
    ModuleList& list = Modules();
    std::lock_guard lock(list.lock);
    std::erase(list.modules, this);
}

bool AFX_MODULE_STATE::AddResource(ResourceKind kind, UINT id, ResourceItem item)
{
    std::lock_guard lock(m_lock);
    // emplace leaves an existing entry untouched: a second string 100 returns false and adds an
    // error, and lookups go on finding the first.
    if (m_resources[kind].emplace(id, item).second)
        return true;
    m_errors.push_back("The " + std::string(ResourceKindName(kind)) + " " + std::to_string(id) +
                       " is defined more than once in the resources of \"" + m_strName + "\".");
    return false;
}

void AFX_MODULE_STATE::AddResourceError(const std::string& text)
{
    std::lock_guard lock(m_lock);
    m_errors.push_back(text);
}

std::optional<ResourceItem> AFX_MODULE_STATE::FindResource(ResourceKind kind, UINT id) const
{
    std::lock_guard lock(m_lock);
    const auto table = m_resources.find(kind);
    if (table == m_resources.end())
        return std::nullopt;
    const auto it = table->second.find(id);
    if (it == table->second.end())
        return std::nullopt;
    return it->second;
}

std::vector<std::string> AFX_MODULE_STATE::GetResourceErrors() const
{
    std::lock_guard lock(m_lock);
    return m_errors;
}

std::string AFX_MODULE_STATE::GetProfileKey() const
{
    std::lock_guard lock(m_lock);
    return m_strProfileKey;
}

void AFX_MODULE_STATE::SetProfileKey(const std::string& key)
{
    std::lock_guard lock(m_lock);
    m_strProfileKey = key;
}

AFX_MODULE_STATE* AfxGetAppModuleState()
{
    // Made on first use and never deleted, so the pointer stays valid while other statics are
    // destroyed.
    static auto* module = new AFX_MODULE_STATE("Ostrel");
    return module;
}

AFX_MODULE_STATE* AfxGetLibraryModuleState()
{
    static auto* module = new AFX_MODULE_STATE("Class Library");
    return module;
}

AFX_MODULE_STATE* AfxGetModuleState()
{
    return t_current ? t_current : AfxGetAppModuleState();
}

std::vector<AFX_MODULE_STATE*> AfxGetModuleStates()
{
    AFX_MODULE_STATE* program = AfxGetAppModuleState();
    // Both built-in modules must exist before the list is locked below: their constructors take
    // the same lock, and making one under it would deadlock.
    AfxGetLibraryModuleState();
    std::vector<AFX_MODULE_STATE*> modules;
    {
        ModuleList& list = Modules();
        std::lock_guard lock(list.lock);
        modules = list.modules;
    }
    // Static initialisation may have made other modules before the program's. Made as A, program,
    // B, they come out as program, A, B. The pointers stay valid only as long as their modules
    // live.
    std::stable_partition(modules.begin(), modules.end(), [program](AFX_MODULE_STATE* m) { return m == program; });
    return modules;
}

std::optional<ResourceItem> AfxFindResource(ResourceKind kind, UINT id)
{
    if (auto item = AfxGetModuleState()->FindResource(kind, id))
        return item;
    return AfxGetLibraryModuleState()->FindResource(kind, id);
}

// Guards nest by remembering the previous module, so they must end on the same thread in reverse
// order.
AFX_MAINTAIN_STATE::AFX_MAINTAIN_STATE(AFX_MODULE_STATE* module) : m_pPrevious(t_current)
{
    t_current = module;
}

AFX_MAINTAIN_STATE::~AFX_MAINTAIN_STATE()
{
    t_current = m_pPrevious;
}
