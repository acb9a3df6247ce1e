-- Fiscal schema: companies and branches, the ledger and the accounting inconsistencies.

create table kovar_fis.empresa (
  codigo_empresa  integer primary key,
  razao_social    varchar(100) not null,
  nome_fantasia   varchar(60),
  cnpj            varchar(18),
  cidade          varchar(60),
  uf              char(2),
  logotipo        bytea
);

alter table kovar.usuario_empresa
  add constraint usuario_empresa_empresa_fk foreign key (codigo_empresa) references kovar_fis.empresa;

-- Branch relation: codigo_empresa is the head office, codigo_empresa_filial one of its branches.
create table kovar_fis.filial (
  codigo_empresa         integer not null references kovar_fis.empresa,
  codigo_empresa_filial  integer not null references kovar_fis.empresa,
  primary key (codigo_empresa, codigo_empresa_filial),
  check (codigo_empresa <> codigo_empresa_filial)
);
create index filial_filial on kovar_fis.filial (codigo_empresa_filial);

-- Chart of accounts. An account with children is a synthetic account and takes no postings.
-- "conta" is the account number, the same number as the commitment code of kovar_ger.empenho.
create table kovar_fis.conta_contabil (
  codigo_conta_contabil      integer primary key,
  codigo_empresa             integer not null references kovar_fis.empresa,
  conta                      integer not null,
  descricao                  varchar(100) not null,
  codigo_conta_contabil_pai  integer references kovar_fis.conta_contabil,
  possui_centro_custo        integer not null default 0 check (possui_centro_custo in (0, 1)),
  unique (codigo_empresa, conta)
);
create index conta_contabil_conta on kovar_fis.conta_contabil (conta);
create index conta_contabil_pai on kovar_fis.conta_contabil (codigo_conta_contabil_pai);

-- Inconsistencies of document postings to accounting. A posting that fails leaves what it found
-- in the pending table; the package records them (per session) where the screens read them.
create table kovar_fis.inconsistencia_contabil_pendente (
  id              bigint generated always as identity primary key,
  sessao          text not null default kovar.sessao_id(),
  codigo_empresa  integer,
  data            timestamp(0),
  chave           bigint,
  especie         varchar(30),
  documento       varchar(30),
  descricao_erro  text
);
create index inconsistencia_contabil_pendente_sessao on kovar_fis.inconsistencia_contabil_pendente (sessao);

create table kovar_fis.inconsistencia_contabilizacao_dados (
  id              bigint generated always as identity primary key,
  sessao          text not null default kovar.sessao_id(),
  codigo_empresa  integer,
  data            timestamp(0),
  chave           bigint,
  especie         varchar(30),
  documento       varchar(30),
  descricao_erro  text
);
create index inconsistencia_contabilizacao_dados_sessao on kovar_fis.inconsistencia_contabilizacao_dados (sessao);

-- The recorded inconsistencies of the current session; a DELETE through it clears only these.
create view kovar_fis.inconsistencia_contabilizacao with (security_barrier) as
  select codigo_empresa, data, chave, especie, documento, descricao_erro
    from kovar_fis.inconsistencia_contabilizacao_dados
   where sessao = kovar.sessao_id()
     and kovar.sessao_habilitada()
  with cascaded check option;

-- Cost objects an account allows (the account's apportionment table).
create table kovar_fis.conta_contabil_objeto_custo (
  codigo_conta_contabil  integer not null references kovar_fis.conta_contabil on delete cascade,
  codigo_objeto_custo    integer not null,
  primary key (codigo_conta_contabil, codigo_objeto_custo)
);
