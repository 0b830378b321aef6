/*
 * Calls arrive through the IXMLDOMDocument2 table, and the DOM and IDispatch methods send their
 * arguments unchanged to the same method of inner_, handing back its HRESULT and out values. The
 * object keeps its own reference count, apart from the wrapped document's, and holds one reference
 * to that document until its last Release deletes it. QueryInterface answers with the wrapper
 * itself, so a client that asks for another document interface still goes through the overrides. A
 * derived class overrides the calls it wants to see and reaches the engine through inner_ or the
 * base method.
 */
#pragma once
// An engine document that hands every call on to a real one, so that a test can stand between
// the settings reader and the engine and override the calls it wants to watch. Only IUnknown is
// its own; IDispatch and the DOM interfaces go to the wrapped document.

#include <windows.h>
#include <msxml2.h>

namespace xmltest {

// Nodes, lists and elements handed out are the engine's own and are not wrapped, so calls made on
// them go past the overrides of a derived class.
class ForwardingDocument : public IXMLDOMDocument2 {
 public:
  // Takes over the caller's reference to inner.
  explicit ForwardingDocument(IXMLDOMDocument2* inner) : inner_(inner) {}
  // Gives back the reference the constructor took over, so the caller must not release inner
  // itself. It is virtual so that the delete in Release also runs a derived class's destructor; as
  // a new virtual it comes after the interface's slots and shifts none of them. inner must not be
  // null, since neither this nor the forwarding calls check it.
  virtual ~ForwardingDocument() { inner_->Release(); }
  // A copy would share inner_ without a reference of its own, and the two destructors would
  // release it twice.
  ForwardingDocument(const ForwardingDocument&) = delete;
  ForwardingDocument& operator=(const ForwardingDocument&) = delete;

  HRESULT WINAPI QueryInterface(REFIID iid, void** out) override {
    // mingw's msxml2.h declares IID_IXMLDOMDocument2 but no import library defines it.
    static const IID document2 = {
        0x2933BF95, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
    if (!out) return E_POINTER;
    // The five interfaces form one line of inheritance, so a single pointer serves them all, and
    // IUnknown has the same address each time, as COM's identity rule wants. Passing other ids on
    // to inner_ would give the client a pointer to the engine document, whose calls bypass the
    // overrides; they get null and E_NOINTERFACE instead.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) ||
        IsEqualIID(iid, IID_IXMLDOMNode) || IsEqualIID(iid, IID_IXMLDOMDocument) ||
        IsEqualIID(iid, document2)) {
      *out = static_cast<IXMLDOMDocument2*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The count is a plain integer, not an interlocked one, so references must not be taken or
  // dropped on two threads at once.
  ULONG WINAPI AddRef() override { return ++references_; }
  ULONG WINAPI Release() override {
    // The result is kept in a local because references_ is gone once the object has deleted
    // itself. A new object stands at 1, a QueryInterface makes it 2, and the two Releases that
    // follow return 1 and 0, the second deleting it.
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  // IDispatch
  HRESULT WINAPI GetTypeInfoCount(UINT* count) override { return inner_->GetTypeInfoCount(count); }
  HRESULT WINAPI GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override {
    return inner_->GetTypeInfo(index, lcid, info);
  }
  HRESULT WINAPI GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid,
                               DISPID* ids) override {
    return inner_->GetIDsOfNames(iid, names, count, lcid, ids);
  }
  // The engine runs its own method for the id, so a call made through IDispatch does not pass a
  // derived class's override of, say, setProperty. A test that must see such calls has to override
  // Invoke as well.
  HRESULT WINAPI Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params,
                        VARIANT* result, EXCEPINFO* exception, UINT* argumentError) override {
    return inner_->Invoke(id, iid, lcid, flags, params, result, exception, argumentError);
  }

  // IXMLDOMNode
  HRESULT WINAPI get_nodeName(BSTR* name) override { return inner_->get_nodeName(name); }
  HRESULT WINAPI get_nodeValue(VARIANT* value) override { return inner_->get_nodeValue(value); }
  // The VARIANT is a shallow copy whose contents still belong to the caller; clearing it here
  // would free a string or object that the caller frees again.
  HRESULT WINAPI put_nodeValue(VARIANT value) override { return inner_->put_nodeValue(value); }
  HRESULT WINAPI get_nodeType(DOMNodeType* type) override { return inner_->get_nodeType(type); }
  // The node the engine writes already carries a reference for the caller, so none is added here;
  // an extra one would never be released.
  HRESULT WINAPI get_parentNode(IXMLDOMNode** parent) override {
    return inner_->get_parentNode(parent);
  }
  HRESULT WINAPI get_childNodes(IXMLDOMNodeList** childList) override {
    return inner_->get_childNodes(childList);
  }
  HRESULT WINAPI get_firstChild(IXMLDOMNode** firstChild) override {
    return inner_->get_firstChild(firstChild);
  }
  HRESULT WINAPI get_lastChild(IXMLDOMNode** lastChild) override {
    return inner_->get_lastChild(lastChild);
  }
  HRESULT WINAPI get_previousSibling(IXMLDOMNode** previousSibling) override {
    return inner_->get_previousSibling(previousSibling);
  }
  HRESULT WINAPI get_nextSibling(IXMLDOMNode** nextSibling) override {
    return inner_->get_nextSibling(nextSibling);
  }
  HRESULT WINAPI get_attributes(IXMLDOMNamedNodeMap** attributeMap) override {
    return inner_->get_attributes(attributeMap);
  }
  HRESULT WINAPI insertBefore(IXMLDOMNode* newChild, VARIANT refChild,
                              IXMLDOMNode** outNewChild) override {
    return inner_->insertBefore(newChild, refChild, outNewChild);
  }
  HRESULT WINAPI replaceChild(IXMLDOMNode* newChild, IXMLDOMNode* oldChild,
                              IXMLDOMNode** outOldChild) override {
    return inner_->replaceChild(newChild, oldChild, outOldChild);
  }
  HRESULT WINAPI removeChild(IXMLDOMNode* childNode, IXMLDOMNode** oldChild) override {
    return inner_->removeChild(childNode, oldChild);
  }
  HRESULT WINAPI appendChild(IXMLDOMNode* newChild, IXMLDOMNode** outNewChild) override {
    return inner_->appendChild(newChild, outNewChild);
  }
  HRESULT WINAPI hasChildNodes(VARIANT_BOOL* hasChild) override {
    return inner_->hasChildNodes(hasChild);
  }
  HRESULT WINAPI get_ownerDocument(IXMLDOMDocument** DOMDocument) override {
    return inner_->get_ownerDocument(DOMDocument);
  }
  HRESULT WINAPI cloneNode(VARIANT_BOOL deep, IXMLDOMNode** cloneRoot) override {
    return inner_->cloneNode(deep, cloneRoot);
  }
  HRESULT WINAPI get_nodeTypeString(BSTR* nodeType) override {
    return inner_->get_nodeTypeString(nodeType);
  }
  // The engine allocates the BSTR and the caller frees it with SysFreeString; nothing is kept on
  // the way.
  HRESULT WINAPI get_text(BSTR* text) override { return inner_->get_text(text); }
  HRESULT WINAPI put_text(BSTR text) override { return inner_->put_text(text); }
  HRESULT WINAPI get_specified(VARIANT_BOOL* isSpecified) override {
    return inner_->get_specified(isSpecified);
  }
  HRESULT WINAPI get_definition(IXMLDOMNode** definitionNode) override {
    return inner_->get_definition(definitionNode);
  }
  HRESULT WINAPI get_nodeTypedValue(VARIANT* typedValue) override {
    return inner_->get_nodeTypedValue(typedValue);
  }
  HRESULT WINAPI put_nodeTypedValue(VARIANT typedValue) override {
    return inner_->put_nodeTypedValue(typedValue);
  }
  HRESULT WINAPI get_dataType(VARIANT* dataTypeName) override {
    return inner_->get_dataType(dataTypeName);
  }
  HRESULT WINAPI put_dataType(BSTR dataTypeName) override {
    return inner_->put_dataType(dataTypeName);
  }
  HRESULT WINAPI get_xml(BSTR* xmlString) override { return inner_->get_xml(xmlString); }
  HRESULT WINAPI transformNode(IXMLDOMNode* stylesheet, BSTR* xmlString) override {
    return inner_->transformNode(stylesheet, xmlString);
  }
  HRESULT WINAPI selectNodes(BSTR queryString, IXMLDOMNodeList** resultList) override {
    return inner_->selectNodes(queryString, resultList);
  }
  // The HRESULT goes back unchanged because it says more than success or failure: no match gives
  // S_FALSE with a null node, which a SUCCEEDED test alone would take for a hit. The query
  // language is the one set through setProperty, as both calls land on the same document.
  HRESULT WINAPI selectSingleNode(BSTR queryString, IXMLDOMNode** resultNode) override {
    return inner_->selectSingleNode(queryString, resultNode);
  }
  HRESULT WINAPI get_parsed(VARIANT_BOOL* isParsed) override {
    return inner_->get_parsed(isParsed);
  }
  HRESULT WINAPI get_namespaceURI(BSTR* namespaceURI) override {
    return inner_->get_namespaceURI(namespaceURI);
  }
  HRESULT WINAPI get_prefix(BSTR* prefixString) override {
    return inner_->get_prefix(prefixString);
  }
  HRESULT WINAPI get_baseName(BSTR* nameString) override {
    return inner_->get_baseName(nameString);
  }
  HRESULT WINAPI transformNodeToObject(IXMLDOMNode* stylesheet, VARIANT outputObject) override {
    return inner_->transformNodeToObject(stylesheet, outputObject);
  }
  // IXMLDOMDocument
  HRESULT WINAPI get_doctype(IXMLDOMDocumentType** documentType) override {
    return inner_->get_doctype(documentType);
  }
  HRESULT WINAPI get_implementation(IXMLDOMImplementation** impl) override {
    return inner_->get_implementation(impl);
  }
  HRESULT WINAPI get_documentElement(IXMLDOMElement** DOMElement) override {
    return inner_->get_documentElement(DOMElement);
  }
  HRESULT WINAPI putref_documentElement(IXMLDOMElement* DOMElement) override {
    return inner_->putref_documentElement(DOMElement);
  }
  HRESULT WINAPI createElement(BSTR tagName, IXMLDOMElement** element) override {
    return inner_->createElement(tagName, element);
  }
  HRESULT WINAPI createDocumentFragment(IXMLDOMDocumentFragment** docFrag) override {
    return inner_->createDocumentFragment(docFrag);
  }
  HRESULT WINAPI createTextNode(BSTR data, IXMLDOMText** text) override {
    return inner_->createTextNode(data, text);
  }
  HRESULT WINAPI createComment(BSTR data, IXMLDOMComment** comment) override {
    return inner_->createComment(data, comment);
  }
  HRESULT WINAPI createCDATASection(BSTR data, IXMLDOMCDATASection** cdata) override {
    return inner_->createCDATASection(data, cdata);
  }
  HRESULT WINAPI createProcessingInstruction(BSTR target, BSTR data,
                                             IXMLDOMProcessingInstruction** pi) override {
    return inner_->createProcessingInstruction(target, data, pi);
  }
  HRESULT WINAPI createAttribute(BSTR name, IXMLDOMAttribute** attribute) override {
    return inner_->createAttribute(name, attribute);
  }
  HRESULT WINAPI createEntityReference(BSTR name, IXMLDOMEntityReference** entityRef) override {
    return inner_->createEntityReference(name, entityRef);
  }
  HRESULT WINAPI getElementsByTagName(BSTR tagName, IXMLDOMNodeList** resultList) override {
    return inner_->getElementsByTagName(tagName, resultList);
  }
  HRESULT WINAPI createNode(VARIANT Type, BSTR name, BSTR namespaceURI,
                            IXMLDOMNode** node) override {
    return inner_->createNode(Type, name, namespaceURI, node);
  }
  HRESULT WINAPI nodeFromID(BSTR idString, IXMLDOMNode** node) override {
    return inner_->nodeFromID(idString, node);
  }
  // Loading fills the wrapped document in place, so inner_ stays the same object across loads. The
  // HRESULT and isSuccessful are separate answers, and an override that replaces this call has to
  // set both.
  HRESULT WINAPI load(VARIANT xmlSource, VARIANT_BOOL* isSuccessful) override {
    return inner_->load(xmlSource, isSuccessful);
  }
  HRESULT WINAPI get_readyState(__LONG32* value) override { return inner_->get_readyState(value); }
  // Reports on the wrapped document's own last load. An override of load that fails without
  // forwarding leaves this unchanged, so a test that reads the error needs an override here too.
  HRESULT WINAPI get_parseError(IXMLDOMParseError** errorObj) override {
    return inner_->get_parseError(errorObj);
  }
  HRESULT WINAPI get_url(BSTR* urlString) override { return inner_->get_url(urlString); }
  HRESULT WINAPI get_async(VARIANT_BOOL* isAsync) override { return inner_->get_async(isAsync); }
  HRESULT WINAPI put_async(VARIANT_BOOL isAsync) override { return inner_->put_async(isAsync); }
  HRESULT WINAPI abort(void) override { return inner_->abort(); }
  HRESULT WINAPI loadXML(BSTR bstrXML, VARIANT_BOOL* isSuccessful) override {
    return inner_->loadXML(bstrXML, isSuccessful);
  }
  HRESULT WINAPI save(VARIANT destination) override { return inner_->save(destination); }
  HRESULT WINAPI get_validateOnParse(VARIANT_BOOL* isValidating) override {
    return inner_->get_validateOnParse(isValidating);
  }
  HRESULT WINAPI put_validateOnParse(VARIANT_BOOL isValidating) override {
    return inner_->put_validateOnParse(isValidating);
  }
  HRESULT WINAPI get_resolveExternals(VARIANT_BOOL* isResolving) override {
    return inner_->get_resolveExternals(isResolving);
  }
  HRESULT WINAPI put_resolveExternals(VARIANT_BOOL isResolving) override {
    return inner_->put_resolveExternals(isResolving);
  }
  HRESULT WINAPI get_preserveWhiteSpace(VARIANT_BOOL* isPreserving) override {
    return inner_->get_preserveWhiteSpace(isPreserving);
  }
  HRESULT WINAPI put_preserveWhiteSpace(VARIANT_BOOL isPreserving) override {
    return inner_->put_preserveWhiteSpace(isPreserving);
  }
  // The sink is attached to the wrapped document, so its notifications come from the engine and
  // not through this object.
  HRESULT WINAPI put_onreadystatechange(VARIANT readystatechangeSink) override {
    return inner_->put_onreadystatechange(readystatechangeSink);
  }
  HRESULT WINAPI put_ondataavailable(VARIANT ondataavailableSink) override {
    return inner_->put_ondataavailable(ondataavailableSink);
  }
  HRESULT WINAPI put_ontransformnode(VARIANT ontransformnodeSink) override {
    return inner_->put_ontransformnode(ontransformnodeSink);
  }
  // IXMLDOMDocument2
  HRESULT WINAPI get_namespaces(IXMLDOMSchemaCollection** namespaceCollection) override {
    return inner_->get_namespaces(namespaceCollection);
  }
  HRESULT WINAPI get_schemas(VARIANT* otherCollection) override {
    return inner_->get_schemas(otherCollection);
  }
  HRESULT WINAPI putref_schemas(VARIANT otherCollection) override {
    return inner_->putref_schemas(otherCollection);
  }
  HRESULT WINAPI validate(IXMLDOMParseError** errorObj) override {
    return inner_->validate(errorObj);
  }
  // An override that returns without calling the wrapped document leaves the engine's setting at
  // its former value, which lets a test refuse a setting as well as record it.
  HRESULT WINAPI setProperty(BSTR name, VARIANT value) override {
    return inner_->setProperty(name, value);
  }
  HRESULT WINAPI getProperty(BSTR name, VARIANT* value) override {
    return inner_->getProperty(name, value);
  }

 protected:
  // Protected so that an override can call the engine directly; no method here points it at
  // another document.
  IXMLDOMDocument2* inner_;

 private:
  // The first reference belongs to whoever creates the object. It has to come from new, because
  // Release ends with delete this.
  ULONG references_ = 1;
};

}  // namespace xmltest
