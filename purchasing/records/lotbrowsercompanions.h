#pragma once

#include "tmodooperacao.h"

#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace kovar::db {
class Query;
}

namespace kovar::purchasing {

// The lot detail screen as the lot browser uses it: it edits the browser's current lot row
// modally and saves it (the browser's save rules run when it posts).
class LotDetailScreen
{
public:
    virtual ~LotDetailScreen() = default;
    virtual void setUtilizaBaixa(int utilizaBaixa) = 0;
    virtual void NovoRegistro(kovar::db::Query &mainTable) = 0;
    virtual void AlteraRegistro(kovar::db::Query &mainTable) = 0;
    virtual void ExcluiRegistro(kovar::db::Query &mainTable, bool pergunta) = 0;
};

class RequestEditorState;

// The single request editor as its callers use it: the lot browser for one change or deletion of
// a loose request, the lot detail screen for the requests of its lot (created at each showing of
// the lot screen). It edits a row of the caller's request query modally.
class SingleRequestEditor
{
public:
    virtual ~SingleRequestEditor() = default;
    virtual void setOrigem(const QString &vOrigem) = 0;
    virtual void setModoOperacao(tModoOperacao modo) = 0;
    virtual void NovoRegistro(kovar::db::Query &request) = 0;
    virtual void AlteraRegistro(kovar::db::Query &request) = 0;
    virtual void ExcluiRegistro(kovar::db::Query &request) = 0;
    // What the request query's save rules read of the editor while it shows a request.
    virtual RequestEditorState &editorState() = 0;
};

// Where the lot browser gets its companion screens. Until a factory is registered the browser's
// new, change and delete commands stay disabled; the screens register themselves here.
class LotBrowserCompanions
{
public:
    using LotDetailFactory = std::function<std::unique_ptr<LotDetailScreen>(QWidget *browser)>;
    using RequestEditorFactory = std::function<std::unique_ptr<SingleRequestEditor>()>;

    static LotDetailFactory &lotDetailFactory()
    {
        static LotDetailFactory factory;
        return factory;
    }
    static RequestEditorFactory &requestEditorFactory()
    {
        static RequestEditorFactory factory;
        return factory;
    }
};

} // namespace kovar::purchasing
