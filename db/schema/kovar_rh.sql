-- Human resources: employees and the database user each one logs in with.

create table kovar_rh.funcionario (
  codigo_funcionario              integer primary key,
  nome                            varchar(100) not null,
  username                        varchar(63),
  codigo_empresa                  integer references kovar_fis.empresa,
  codigo_objeto_custo             integer,
  alterar_empenho_solicit_compra  integer not null default 0 check (alterar_empenho_solicit_compra in (0, 1)),
  ativo                           integer not null default 1 check (ativo in (0, 1))
);
create unique index funcionario_username on kovar_rh.funcionario (upper(username));
