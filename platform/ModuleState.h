#pragma once
// Modules: the program and each shared library that keeps resources of its
// own. A module holds its strings, menus, accelerator tables, dialog layouts
// and bitmaps by id, its registry profile key and its application object.
// Lookups go to the current module of the calling thread (the program's
// unless a guard says otherwise), then to the class library's own resources
// shared by all. Every entry of a library that uses its resources switches
// to the library's module for its duration with AFX_MANAGE_STATE.

#include "platform/Types.h"

#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class CWinApp;

enum class ResourceKind { String, Menu, Accelerator, Dialog, Bitmap };

// One resource as its loader registered it: strings and bitmaps point at
// their text or image; menus, accelerator tables and dialog layouts at their
// first table entry,
// with the number of entries that belong to them.
struct ResourceItem {
    const void* data = nullptr;
    std::size_t count = 0;
};

class AFX_MODULE_STATE {
public:
    // `name` is the module's application name: it names the module in
    // messages and ends its registry profile key.
    explicit AFX_MODULE_STATE(std::string name);
    ~AFX_MODULE_STATE();
    AFX_MODULE_STATE(const AFX_MODULE_STATE&) = delete;
    AFX_MODULE_STATE& operator=(const AFX_MODULE_STATE&) = delete;

    const std::string& GetName() const { return m_strName; }

    // Adds resource `id`; an id the module already has keeps its first
    // resource, and the clash is kept as a start error naming id and module.
    bool AddResource(ResourceKind kind, UINT id, ResourceItem item);
    // Keeps a fault of the module's resource tables for the start check.
    void AddResourceError(const std::string& text);
    std::optional<ResourceItem> FindResource(ResourceKind kind, UINT id) const;
    std::vector<std::string> GetResourceErrors() const;

    // "Software\<company>\<name>" once the module's application set its
    // company; until then "Software\Kv Instruments\<name>".
    std::string GetProfileKey() const;
    void SetProfileKey(const std::string& key);

    // The application object of the module: the first one constructed on it.
    CWinApp* m_pCurrentWinApp = nullptr;

private:
    std::string m_strName;
    mutable std::mutex m_lock;
    std::map<ResourceKind, std::map<UINT, ResourceItem>> m_resources;
    std::vector<std::string> m_errors;
    std::string m_strProfileKey;
};

// The program's module, with the program's string table.
AFX_MODULE_STATE* AfxGetAppModuleState();
// The class library's own resources (the texts of its dialogs' data
// exchange), found from every module after the module's own.
AFX_MODULE_STATE* AfxGetLibraryModuleState();
// The current module of the calling thread.
AFX_MODULE_STATE* AfxGetModuleState();
// Every module alive (the program's first, then in the order made).
std::vector<AFX_MODULE_STATE*> AfxGetModuleStates();

// A resource of the current module, else of the class library.
std::optional<ResourceItem> AfxFindResource(ResourceKind kind, UINT id);

// Makes a module current on this thread while it lives.
class AFX_MAINTAIN_STATE {
public:
    explicit AFX_MAINTAIN_STATE(AFX_MODULE_STATE* module);
    ~AFX_MAINTAIN_STATE();
    AFX_MAINTAIN_STATE(const AFX_MAINTAIN_STATE&) = delete;
    AFX_MAINTAIN_STATE& operator=(const AFX_MAINTAIN_STATE&) = delete;

private:
    AFX_MODULE_STATE* m_pPrevious;
};

#define AFX_MANAGE_STATE(module) AFX_MAINTAIN_STATE afxManageState_(module)

// The kind's word in messages ("string", "menu", "dialog", "bitmap").
const char* ResourceKindName(ResourceKind kind);
